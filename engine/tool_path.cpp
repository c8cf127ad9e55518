// Where a tool's program is found: the VELKBIN directory, else the control
// program's own directory, else the bare name for the system's search.
#include <cstdlib>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline_workdir.h"
#include "engine/tool.h"
#include "support/path.h"

dstring* tool_path(int tool_type) {
    const dstring* progname =
        tool_type > 0 && tool_type < TOOL_TYPE_COUNT ? eng.tool_progname[tool_type] : nullptr;
    // A type the target names no program for gets an empty name, which
    // cannot be started and is reported as such by the run.
    const char* name = progname != nullptr ? dstring_text(const_cast<dstring*>(progname)) : "";

    const char* directory = env_value("VELKBIN");
    if (directory == nullptr && eng.home_dir != nullptr && eng.home_dir[0] != '\0') {
        directory = eng.home_dir;
    }
    if (directory == nullptr) return dstring_new(name);

    // A relative directory holds for the directory the run started in, also
    // while the instantiations are compiled elsewhere.
    dstring* reachable = start_relative_name(directory);
    char* joined = path_join(dstring_text(reachable), name);
    dstring_free(reachable);
    if (joined == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* path = dstring_new(joined);
    std::free(joined);
    return path;
}
