// Temporary and work file names, and the registry of files deleted at exit.
//
// A temporary name is taken by creating its file, exclusively, the moment the
// name is made (temp_create). Builds started together in one directory
// (make -j) take the same clock stamp and so make the same names; the
// exclusive creation gives each name to one of them only, and the others go
// on to the generator's next name. The tool that writes the file then
// overwrites it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline_workdir.h"
#include "support/path.h"

namespace {

const char* const TEMP_PREFIX = "cc";

const char* suffix_of(const char* extension) { return extension != nullptr ? extension : ".tmp"; }

// TMPDIR, or null for the current directory. A relative TMPDIR holds for
// the directory the run started in, also while the instantiations are
// compiled elsewhere.
dstring* temp_directory() {
    const char* directory = env_value("TMPDIR");
    return directory != nullptr ? start_relative_name(directory) : nullptr;
}

const char* text_or_null(dstring* text) { return text != nullptr ? dstring_text(text) : nullptr; }

// The generator's name as a dstring; out of memory when it made none. The
// file exists from now on, so it is known to the clean-up before anything
// else takes memory.
dstring* own_name(char* name) {
    if (name == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    if (!eng.dry_run) temp_not_registered(name);
    dstring* owned = dstring_new(name);
    std::free(name);
    return owned;
}

// Where the tools of the step under way are started, in which relative
// temporary names are created.
const char* workdir_base() {
    const dstring* directory = workdir_selected();
    return directory != nullptr ? dstring_text(const_cast<dstring*>(directory)) : nullptr;
}

}  // namespace

dstring* temp_file(const char* extension) {
    dstring* directory = temp_directory();
    char* name = nullptr;
    if (eng.dry_run) {
        // A dry run creates nothing.
        name = temp_name(text_or_null(directory), TEMP_PREFIX, suffix_of(extension));
    } else {
        // A name that cannot be created for another reason than being taken
        // (TMPDIR missing or read-only) is handed out all the same: the
        // command file or the tool that writes the file reports the failure,
        // naming it.
        temp_create_in(workdir_base(), text_or_null(directory), TEMP_PREFIX, suffix_of(extension),
                       nullptr, &name);
    }
    dstring_free(directory);
    return own_name(name);
}

dstring* temp_stream(const char* extension, FILE** stream) {
    dstring* directory = temp_directory();
    char* name = nullptr;
    temp_create_result result = temp_create_in(workdir_base(), text_or_null(directory),
                                               TEMP_PREFIX, suffix_of(extension), stream, &name);
    dstring_free(directory);
    dstring* taken = own_name(name);
    if (result == TEMP_FAILED) msg_error(MSG_CANNOT_WRITE, dstring_text(taken));
    return taken;
}

dstring* work_file(const dstring* source, const char* extension) {
    if (!eng.keep_temps) return temp_file(extension);
    // dstring_text only writes the terminator, for which the buffer always
    // has room; the text itself is not changed.
    return derive_name(dstring_text(const_cast<dstring*>(source)), extension, 1);
}

// Anchored, so that the clean-up finds the file whatever the working
// directory of the step that made the name (an instantiation's is the
// instantiation directory).
void register_temp(const dstring* name) {
    strlist_add(eng.temp_files, anchored_name(name));
    temp_registered();
}

void temp_not_registered(const char* name) {
    std::snprintf(eng.unregistered_temp, sizeof eng.unregistered_temp, "%s", name);
}

void temp_registered() {
    eng.unregistered_temp[0] = '\0';
}

namespace {

// Takes the name off temp_files, deleting the file when asked; a name no
// longer registered is left alone.
void unregister_temp(const dstring* name, bool delete_it) {
    dstring* anchored = anchored_name(name);
    for (uint32_t i = strlist_count(eng.temp_files); i-- > 0;) {
        auto entry = static_cast<dstring*>(strlist_get(eng.temp_files, i));
        if (std::strcmp(dstring_text(entry), dstring_text(anchored)) == 0) {
            // Only a name still registered is ours to delete: once released,
            // another build may have taken it.
            if (delete_it) remove_file(dstring_text(anchored));
            strlist_remove(eng.temp_files, i);
            dstring_free(entry);
            break;
        }
    }
    dstring_free(anchored);
}

}  // namespace

void release_temp(const dstring* name) { unregister_temp(name, true); }

void forget_temp(const dstring* name) { unregister_temp(name, false); }

void delete_files(strlist* names) {
    if (names == nullptr) return;
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        remove_file(dstring_text(static_cast<dstring*>(strlist_get(names, i))));
    }
    strlist_destroy(names, strlist_release_dstring);
}
