// The C++ pre-linker run and the object list it writes, which replaces the
// objects to link.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/names.h"
#include "engine/pipeline.h"
#include "engine/pipeline_internal.h"
#include "engine/tool.h"
#include "support/textfile.h"

namespace {

// Runs the pre-linker over the objects and libraries, then takes the object list it wrote as the
// new list to link. The two steps share eng.obj_files and the file eng.olf_file, whose name
// reaches the tool through eng.prelink_opts, so the list is read after the run.
bool is_space(char c) {
    // strchr also finds the terminating null, hence the separate test.
    return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr;
}

// The line without leading and trailing white space, as a new name; null
// for a line that holds nothing else.
dstring* trimmed(const dstring* line) {
    const char* first = name_text(line);
    // One past the last byte: " a.o " shrinks from offsets 0 and 5 to 1 and 4, giving three bytes.
    const char* last = first + dstring_length(line);
    while (first < last && is_space(*first)) ++first;
    while (last > first && is_space(last[-1])) --last;
    if (first == last) return nullptr;
    dstring* name = dstring_alloc(static_cast<int>(last - first));
    dstring_add_bytes(name, first, static_cast<uint32_t>(last - first));
    return name;
}

}  // namespace

int prelink_phase() {
    strlist* args = strlist_new(10);
    if (eng.verbose) list_add_word(args, "-v");
    list_add_word(args, "-i");
    if (hooks.cc_target_name_func != nullptr) {
        dstring* target = hooks.cc_target_name_func();
        dstring* word = dstring_new("-T");
        dstring_add_ds(word, target);
        strlist_add(args, word);
        // The word holds its own copy of the text, and the hook's result is released here.
        dstring_free(target);
    }
    list_add_copies(args, eng.prelink_opts);
    list_add_copies(args, eng.obj_files);
    list_add_copies(args, eng.lib_files);
    if (eng.std_libs) {
        list_add_word(args, "--");
        add_target_libs(TOOL_PRELINK, 1, args);
    }
    int status = run_tool(TOOL_PRELINK, args, nullptr, nullptr, nullptr, 0);
    strlist_destroy(args, strlist_release_dstring);
    return status;
}

void read_object_list() {
    if (!eng.olf_in_use || eng.dry_run || !is_file(name_text(eng.olf_file))) return;
    FILE* stream = file_open(eng.olf_file, "r");
    strlist* objects = strlist_new(10);
    while (dstring* line = file_read_line(stream)) {
        if (dstring* name = trimmed(line)) strlist_add(objects, name);
    }
    file_close(stream);
    // An empty list file, such as one the pre-linker never filled, leaves the present objects in
    // place.
    if (strlist_count(objects) == 0) {
        strlist_free(objects);
        return;
    }
    // The old names are released with their list; the new list owns its trimmed copies.
    strlist_destroy(eng.obj_files, strlist_release_dstring);
    eng.obj_files = objects;
}
