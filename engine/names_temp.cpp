// Temporary and work file names, and the registry of files deleted at exit.
//
// A temporary name is taken by creating its file, exclusively, the moment the
// name is made (temp_create). Builds started together in one directory
// (make -j) take the same clock stamp and so make the same names; the
// exclusive creation gives each name to one of them only, and the others go
// on to the generator's next name. The tool that writes the file then
// overwrites it.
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

// The generator's name as a dstring; out of memory when it made none.
dstring* own_name(char* name) {
    if (name == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* owned = dstring_new(name);
    std::free(name);
    return owned;
}

}  // namespace

dstring* temp_file(const char* extension) {
    const char* directory = env_value("TMPDIR");
    // A dry run creates nothing.
    if (eng.dry_run) return own_name(temp_name(directory, TEMP_PREFIX, suffix_of(extension)));
    // A name that cannot be created for another reason than being taken
    // (TMPDIR missing or read-only) is handed out all the same: the command
    // file or the tool that writes the file reports the failure, naming it.
    char* name = nullptr;
    temp_create(directory, TEMP_PREFIX, suffix_of(extension), nullptr, &name);
    return own_name(name);
}

dstring* temp_stream(const char* extension, FILE** stream) {
    char* name = nullptr;
    temp_create_result result =
        temp_create(env_value("TMPDIR"), TEMP_PREFIX, suffix_of(extension), stream, &name);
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
// directory is when the run ends (it may end inside the instantiation
// directory).
void register_temp(const dstring* name) { strlist_add(eng.temp_files, anchored_name(name)); }

void release_temp(const dstring* name) {
    dstring* anchored = anchored_name(name);
    for (uint32_t i = strlist_count(eng.temp_files); i-- > 0;) {
        auto entry = static_cast<dstring*>(strlist_get(eng.temp_files, i));
        if (std::strcmp(dstring_text(entry), dstring_text(anchored)) == 0) {
            // Only a name still registered is ours to delete: once released,
            // another build may have taken it.
            remove_file(dstring_text(anchored));
            strlist_remove(eng.temp_files, i);
            dstring_free(entry);
            break;
        }
    }
    dstring_free(anchored);
}

void delete_files(strlist* names) {
    if (names == nullptr) return;
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        remove_file(dstring_text(static_cast<dstring*>(strlist_get(names, i))));
    }
    strlist_destroy(names, strlist_release_dstring);
}
