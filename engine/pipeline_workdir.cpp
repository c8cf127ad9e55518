// The compile steps' working directory and the anchoring of names made in it.
#include "engine/pipeline_workdir.h"

#include <cstdlib>

#include "engine/messages.h"
#include "support/path.h"

namespace {

// Null while the compile steps work where the run started.
const dstring* selected = nullptr;

const char* text_of(const dstring* name) { return dstring_text(const_cast<dstring*>(name)); }

}  // namespace

void workdir_select(const dstring* directory) { selected = directory; }

const dstring* workdir_selected() { return selected; }

char* workdir_reach(const char* name) {
    if (selected == nullptr) return nullptr;
    char* joined = path_join(text_of(selected), name);
    if (joined == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    return joined;
}

dstring* start_relative_name(const char* name) {
    if (selected == nullptr) return dstring_new(name);
    // full_path resolves against the directory the run started in, which
    // the run never leaves.
    char* joined = full_path(name);
    if (joined == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* result = dstring_new(joined);
    std::free(joined);
    return result;
}

dstring* anchored_name(const dstring* name) {
    const char* text = text_of(name);
    // full_path resolves against the directory the run started in.
    char* absolute = selected != nullptr ? path_join(text_of(selected), text) : full_path(text);
    // A current directory too deep to be determined leaves the name as it
    // is: an absolute one needs no directory, and a relative one holds for
    // the directory the run started in, which the run never leaves (the
    // instantiation directory's absolute name needs the current directory
    // too).
    if (absolute == nullptr && selected == nullptr) absolute = path_join("", text);
    if (absolute == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* anchored = dstring_new(absolute);
    std::free(absolute);
    return anchored;
}
