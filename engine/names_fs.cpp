// The small file-system queries of the engine: absolute names, the current
// directory, file kinds, directory creation, template information files.
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "platform/platform.h"
#include "support/path.h"

void current_dir_failed() {
    // The names fail for want of memory or of the current directory, which
    // a deep enough directory does not fit; a query into a buffer of the
    // largest size the names use tells which, without asking for memory.
    char directory[2048];
    if (plat_current_dir(directory, sizeof directory) != 0) msg_error(MSG_NO_CURRENT_DIR);
    msg_fatal(MSG_OUT_OF_MEMORY);
}

dstring* absolute_name(const char* name) {
    char* absolute = full_path(name);
    if (absolute == nullptr) current_dir_failed();
    dstring* result = dstring_new(absolute);
    std::free(absolute);
    return result;
}

char* current_dir() {
    char* directory = full_path("");
    if (directory == nullptr) return nullptr;
    size_t length = std::strlen(directory);
    // "/" alone is the root directory itself, not a separator to take off.
    if (length > 1 && directory[length - 1] == plat_dir_separator()) directory[length - 1] = '\0';
    return directory;
}

int is_file(const char* name) { return plat_file_status(name) == PLAT_REGULAR ? 1 : 0; }

int is_dir(const char* name) { return plat_file_status(name) == PLAT_DIRECTORY ? 1 : 0; }

int make_dir(const char* name) { return plat_make_dir(name) == 0 ? 0 : 1; }

int has_ti_file(const char* name) {
    dstring* ti_name = derive_name(name, eng.ext_ti, 1);
    int found = is_file(dstring_text(ti_name));
    dstring_free(ti_name);
    return found;
}
