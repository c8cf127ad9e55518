// The instantiation file: the objects of all instantiations compiled so far,
// across runs, one name a line in ascending byte order without repeats.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/names.h"
#include "engine/pipeline_internal.h"
#include "support/textfile.h"

namespace {

int compare_names(void* key, void* data) {
    return std::strcmp(dstring_text(static_cast<dstring*>(key)),
                       dstring_text(static_cast<dstring*>(data)));
}

void write_name(void* data, void* stream) {
    auto name = static_cast<dstring*>(data);
    if (dstring_length(name) > 0) file_write_arg_ds(static_cast<FILE*>(stream), name, 1);
}

void release_name(void* data) {
    dstring_free(static_cast<dstring*>(data));
}

}  // namespace

avl_node* inst_set_read(const dstring* name) {
    if (!is_file(name_text(name))) return nullptr;
    FILE* stream = file_open(name, "r");
    avl_node* root = nullptr;
    // The empty text the reader gives after a final newline enters the set
    // too; the writer passes over it.
    while (dstring* line = file_read_line(stream)) root = inst_set_add(root, dstring_copy(line));
    file_close(stream);
    return root;
}

avl_node* inst_set_add(avl_node* root, dstring* name) {
    if (avl_find(root, name, compare_names) != nullptr) {
        dstring_free(name);
        return root;
    }
    return avl_insert(root, name, compare_names);
}

void inst_set_write(FILE* stream, avl_node* root) { avl_walk_arg(root, write_name, stream); }

void inst_set_free(avl_node* root) {
    avl_free(root, release_name);
}
