// Temporary and work file names, and the registry of files deleted at exit.
#include <cstdlib>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "support/path.h"

dstring* temp_file(const char* extension) {
    char* name = temp_name(env_value("TMPDIR"), "cc", extension != nullptr ? extension : ".tmp");
    if (name == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* result = dstring_new(name);
    std::free(name);
    return result;
}

dstring* work_file(const dstring* source, const char* extension) {
    if (!eng.keep_temps) return temp_file(extension);
    // dstring_text only writes the terminator, for which the buffer always
    // has room; the text itself is not changed.
    return derive_name(dstring_text(const_cast<dstring*>(source)), extension, 1);
}

void register_temp(const dstring* name) { strlist_add(eng.temp_files, dstring_copy(name)); }

void delete_files(strlist* names) {
    if (names == nullptr) return;
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        remove_file(dstring_text(static_cast<dstring*>(strlist_get(names, i))));
    }
    strlist_destroy(names, strlist_release_dstring);
}
