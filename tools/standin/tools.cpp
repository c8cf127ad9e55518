// The tools the stand-in plays and what each writes besides its output.
// The front end's "-E" and "-M" output is the file its "-o" names, like any
// other output.
#include <cstdio>

#include "tools/standin/standin.h"
#include "tools/standin/standin_cxx.h"

namespace {

bool has_word(const standin_run& run, const char* word) {
    for (const std::string& each : run.words) {
        if (each == word) return true;
    }
    return false;
}

// The locator writes a map file beside the absolute file under "-M".
bool write_locator_map(const standin_run& run, const std::string& output) {
    if (output.empty() || !has_word(run, "-M")) return true;
    std::string map = standin_replace_extension(output, ".map");
    if (standin_write_file(map, "map by " + run.tool + " of " + output + "\n")) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", run.tool.c_str(), map.c_str());
    return false;
}

const standin_tool tools[] = {
    {"fenk", false, standin_write_instantiations},
    {"balk", false, nullptr},
    {"tursk", false, nullptr},
    {"hovsk", false, standin_write_object_list},
    {"jorsk", true, nullptr},
    {"sarsk", true, nullptr},
    {"gamsk", false, nullptr},
    {"wirk", true, write_locator_map},
};

const standin_tool unknown_tool = {"", false, nullptr};

}  // namespace

const standin_tool* standin_find_tool(const std::string& name) {
    for (const standin_tool& tool : tools) {
        if (name == tool.name) return &tool;
    }
    return &unknown_tool;
}
