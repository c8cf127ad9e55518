// Directory listing over the platform's find-first/find-next search.
#include "support/dir_walker.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

struct dir_walker {
    plat_listing* listing;   // null when no listing is open
    const char* first_name;  // found when the listing opened, not yet returned
    bool at_end;
    int options;
    char path[DIR_WALKER_PATH_SIZE];  // directory part, then the current entry
    std::size_t dir_length;           // length of the directory part
};

dir_walker* dir_walker_new(int options) {
    dir_walker* walker = static_cast<dir_walker*>(std::calloc(1, sizeof(dir_walker)));
    if (walker != nullptr) walker->options = options;
    return walker;
}

int dir_walker_open(dir_walker* walker, const char* directory) {
    dir_walker_close(walker);
    std::size_t length = std::strlen(directory);
    if (length == 0 || length + 1 >= DIR_WALKER_PATH_SIZE) return -1;
    if (std::strcmp(directory, ".") != 0 && plat_file_status(directory) != PLAT_DIRECTORY) {
        return -1;
    }
    std::memcpy(walker->path, directory, length);
    // The platform's separator goes between the directory and its entries,
    // unless the directory ends in one already.
    const char separator = plat_dir_separator();
    char last = directory[length - 1];
    if (last != '\\' && last != ':' && last != separator) walker->path[length++] = separator;
    walker->dir_length = length;

    // The pattern needs three characters more than the buffer holds for the
    // directory part, so it is built on its own.
    char pattern[DIR_WALKER_PATH_SIZE + 4];
    std::memcpy(pattern, walker->path, length);
    std::strcpy(pattern + length, "*.*");
    walker->listing = plat_listing_open(pattern, &walker->first_name);
    walker->at_end = walker->listing == nullptr;
    return walker->listing != nullptr ? 0 : -1;
}

static bool is_dot_entry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

const char* dir_walker_next(dir_walker* walker) {
    while (!walker->at_end) {
        const char* name = walker->first_name;
        walker->first_name = nullptr;
        if (name == nullptr) name = plat_listing_next(walker->listing);
        if (name == nullptr) {
            walker->at_end = true;
            break;
        }
        if (is_dot_entry(name) && !(walker->options & DIR_WALKER_DOT_ENTRIES)) continue;
        std::size_t length = std::strlen(name);
        if (walker->dir_length + length >= DIR_WALKER_PATH_SIZE) continue;
        std::memcpy(walker->path + walker->dir_length, name, length + 1);
        return walker->path;
    }
    return nullptr;
}

void dir_walker_close(dir_walker* walker) {
    plat_listing_close(walker->listing);
    walker->listing = nullptr;
    walker->first_name = nullptr;
    walker->at_end = true;
}

void dir_walker_free(dir_walker* walker) {
    if (walker == nullptr) return;
    dir_walker_close(walker);
    std::free(walker);
}
