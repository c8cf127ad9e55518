// Deleting a directory tree without recursion: directories are listed in the
// order they are found (a queue); a directory with subdirectories waits on a
// stack until the queue is empty, so that it goes after everything beneath it.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "support/dir_walker.h"
#include "support/path.h"

namespace {

struct dir_queue_node {
    dir_queue_node* next;
    char* path;  // owned
};

dir_queue_node* node_new(const char* path) {
    dir_queue_node* node = static_cast<dir_queue_node*>(std::malloc(sizeof(dir_queue_node)));
    char* copy = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    if (node == nullptr || copy == nullptr) {
        std::free(node);
        std::free(copy);
        return nullptr;
    }
    std::strcpy(copy, path);
    *node = dir_queue_node{nullptr, copy};
    return node;
}

void node_free(dir_queue_node* node) {
    std::free(node->path);
    std::free(node);
}

// Shared by all calls of the run.
dir_walker* walker = nullptr;

// Deletes the files of the directory and appends its subdirectories to the
// queue (after *tail). Returns whether it found subdirectories; notes every
// failure in *failed.
bool clear_directory(const char* directory, dir_queue_node** tail, bool* failed) {
    bool has_subdirs = false;
    if (dir_walker_open(walker, directory) != 0) {
        *failed = true;
        return false;
    }
    for (const char* entry; (entry = dir_walker_next(walker)) != nullptr;) {
        // The entry itself, not what a link points to: a link is deleted like
        // a file and the tree it leads to is left alone.
        plat_file_kind kind = plat_entry_status(entry);
        if (kind == PLAT_MISSING) continue;
        if (kind != PLAT_DIRECTORY) {
            if (plat_delete_file(entry) != 0) *failed = true;
            continue;
        }
        has_subdirs = true;
        dir_queue_node* node = node_new(entry);
        if (node == nullptr) {
            *failed = true;
            continue;
        }
        (*tail)->next = node;
        *tail = node;
    }
    dir_walker_close(walker);
    return has_subdirs;
}

void remove_directory(dir_queue_node* node, bool* failed) {
    if (plat_remove_dir(node->path) != 0) *failed = true;
    node_free(node);
}

}  // namespace

int remove_tree(const char* directory) {
    if (walker == nullptr) walker = dir_walker_new(0);
    if (walker == nullptr) return -1;
    dir_queue_node* head = node_new(directory);
    if (head == nullptr) return -1;

    bool failed = false;
    dir_queue_node* tail = head;
    dir_queue_node* waiting = nullptr;
    while (head != nullptr) {
        dir_queue_node* node = head;
        bool has_subdirs = clear_directory(node->path, &tail, &failed);
        head = node->next;
        if (has_subdirs) {
            node->next = waiting;
            waiting = node;
        } else {
            remove_directory(node, &failed);
        }
    }
    while (waiting != nullptr) {
        dir_queue_node* node = waiting;
        waiting = node->next;
        remove_directory(node, &failed);
    }
    return failed ? -1 : 0;
}
