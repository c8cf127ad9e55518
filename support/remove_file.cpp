// Deleting one file, read-only or not.
#include "platform/platform.h"
#include "support/path.h"

int remove_file(const char* name) {
    // Where the attribute cannot be cleared the deletion itself tells.
    plat_make_writable(name);
    return plat_delete_file(name);
}
