// The tools the stand-in plays and what each writes besides its output.
// The front end's "-E" and "-M" output is the file its "-o" names, like any
// other output; in the make-dependencies mode ("-M" for the front end, a
// word "-Em..." for the C compiler) that file holds a make rule.
#include <cstdio>

#include "tools/standin/standin.h"
#include "tools/standin/standin_cxx.h"
#include "velk_tool_names.h"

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

// A rule as a host compiler writes one, with a target of the tool's own
// (a drive, and ".o" in place of the object velk makes), a header with a
// blank, and a continuation line.
bool write_dependency_rule(const standin_run& run, const std::string& output) {
    if (output.empty() || run.words.empty()) return true;
    const std::string& source = run.words.back();
    std::string rule = standin_replace_extension("C:\\objects\\" + source, ".o") + ": " + source +
                       " my\\ header.h \\\n  C:\\inc\\" + run.tool + ".h\n";
    if (standin_write_file(output, rule)) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", run.tool.c_str(), output.c_str());
    return false;
}

bool in_dependency_mode(const standin_run& run) {
    if (run.tool == VELK_TOOL_CXX) return has_word(run, "-M");
    for (const std::string& word : run.words) {
        if (word.rfind("-E", 0) == 0 && word.find('m', 2) != std::string::npos) return true;
    }
    return false;
}

bool write_front_end_extra(const standin_run& run, const std::string& output) {
    if (in_dependency_mode(run)) return write_dependency_rule(run, output);
    return standin_write_instantiations(run, output);
}

bool write_compiler_extra(const standin_run& run, const std::string& output) {
    return !in_dependency_mode(run) || write_dependency_rule(run, output);
}

const standin_tool tools[] = {
    {VELK_TOOL_CXX, false, write_front_end_extra},
    {VELK_TOOL_CC, false, write_compiler_extra},
    {VELK_TOOL_ASM, false, nullptr},
    {VELK_TOOL_PRELINK, false, standin_write_object_list},
    {VELK_TOOL_LINK, true, nullptr},
    {VELK_TOOL_DUMP, true, nullptr},
    {VELK_TOOL_MUNCH, false, nullptr},
    {VELK_TOOL_LC, true, write_locator_map},
};

const standin_tool unknown_tool = {"", false, nullptr};

}  // namespace

const standin_tool* standin_find_tool(const std::string& name) {
    for (const standin_tool& tool : tools) {
        if (name == tool.name) return &tool;
    }
    return &unknown_tool;
}
