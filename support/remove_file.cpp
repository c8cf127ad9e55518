// Deleting one file, read-only or not.
#include "platform/platform.h"
#include "support/path.h"

int remove_file(const char* name) {
    // Only a read-only file refuses deletion, and only on some systems:
    // clearing the attribute first would cost two more file-system calls
    // for every temporary file of a build. A file that is gone is gone
    // either way; one that stays has been made writable as before.
    if (plat_delete_file(name) == 0) return 0;
    // Where the attribute cannot be cleared the deletion itself tells.
    plat_make_writable(name);
    return plat_delete_file(name);
}
