// The compile steps' working directory and the anchoring of names made in it.
#include "engine/pipeline_workdir.h"

#include <cstdlib>

#include "engine/messages.h"
#include "engine/names.h"
#include "platform/platform.h"
#include "support/path.h"

namespace {

// The directory entered with workdir_enter and the one to return to; both
// null while the compile steps work where the run started.
const dstring* entered = nullptr;
char* remembered = nullptr;

}  // namespace

int workdir_enter(const dstring* directory) {
    char* here = current_dir();
    if (here == nullptr) msg_error(MSG_NO_CURRENT_DIR);
    if (plat_change_dir(dstring_text(const_cast<dstring*>(directory))) != 0) {
        std::free(here);
        return -1;
    }
    remembered = here;
    entered = directory;
    return 0;
}

void workdir_leave() {
    if (plat_change_dir(remembered) != 0) msg_error(MSG_NO_CURRENT_DIR);
    std::free(remembered);
    remembered = nullptr;
    entered = nullptr;
}

dstring* start_relative_name(const char* name) {
    if (entered == nullptr) return dstring_new(name);
    char* joined = path_join(remembered, name);
    if (joined == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* result = dstring_new(joined);
    std::free(joined);
    return result;
}

dstring* anchored_name(const dstring* name) {
    const char* text = dstring_text(const_cast<dstring*>(name));
    // full_path resolves against the directory the run started in.
    char* absolute = entered != nullptr
                         ? path_join(dstring_text(const_cast<dstring*>(entered)), text)
                         : full_path(text);
    // A current directory too deep to be determined leaves the name as it
    // is: an absolute one needs no directory, and a relative one holds for
    // the directory the run started in, which the run cannot leave then
    // (the instantiation directory's absolute name needs the current
    // directory too).
    if (absolute == nullptr && entered == nullptr) absolute = path_join("", text);
    if (absolute == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* anchored = dstring_new(absolute);
    std::free(absolute);
    return anchored;
}
