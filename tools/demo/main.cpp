// The demonstration toolchain's one program: the name it was started under
// picks the tool.
#include <cstdio>
#include <string>

#include "engine/exit_status.h"
#include "platform/capture.h"
#include "tools/demo/demo.h"
#include "velk_tool_names.h"

namespace {

// One row of the dispatch table; what run returns becomes the exit status of the process.
struct demo_tool {
    const char* name;
    int (*run)(const demo_run& run);
    const char* does;  // for the usage line
};

const demo_tool tools[] = {
    {VELK_TOOL_CXX, demo_fenk, "C++ front end: g++ -S, the assembly wrapped into intermediate C"},
    {VELK_TOOL_CC, demo_balk, "C compiler: gcc -S"},
    {VELK_TOOL_ASM, demo_tursk, "assembler: as"},
    {VELK_TOOL_PRELINK, demo_hovsk, "C++ pre-linker: writes the object list"},
    {VELK_TOOL_LINK, demo_jorsk, "linker: ld (ld -r for -r)"},
    {VELK_TOOL_DUMP, demo_sarsk, "dump tool: nm"},
    {VELK_TOOL_MUNCH, demo_gamsk, "C++ muncher: a C file from the dump"},
    {VELK_TOOL_LC, demo_wirk, "locator: objcopy, and a map file for -M"},
};

// The tools' names as a sentence lists them: "a, b or c".
std::string spoken_names() {
    std::string names;
    const std::size_t count = sizeof tools / sizeof tools[0];
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) names += i + 1 < count ? ", " : " or ";
        names += tools[i].name;
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    // A stop signal (velk passes its interrupt on to the tool it runs) is
    // held and passed on to the host program under way (host.cpp): the
    // tool ends by it only once that program has ended.
    plat_capture_hold_stops();
    demo_run run;
    demo_read_words(argc, argv, &run);
    for (const demo_tool& tool : tools) {
        if (run.tool != tool.name) continue;
        if (run.words.empty()) {
            std::printf(
                "usage: %s -f <command file>\n"
                "  demonstration %s (host code, not M16C code)\n",
                tool.name, tool.does);
            return STATUS_SUCCESS;
        }
        int status = tool.run(run);
        if (plat_capture_held_stop() >= 0) plat_capture_end_by(plat_capture_held_stop());
        return status;
    }
    std::fprintf(stderr,
                 "%s: not a tool of the demonstration toolchain; install this program as %s\n",
                 run.tool.c_str(), spoken_names().c_str());
    return STATUS_FAILED;
}
