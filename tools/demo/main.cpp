// The demonstration toolchain's one program: the name it was started under
// picks the tool.
#include <cstdio>
#include <cstring>

#include "tools/demo/demo.h"

namespace {

// One row of the dispatch table; what run returns becomes the exit status of the process.
struct demo_tool {
    const char* name;
    int (*run)(const demo_run& run);
    const char* does;  // for the usage line
};

// Names are compared exactly, case included, with the name that demo_read_words has stripped of
// directory, quotes and executable suffix.
const demo_tool tools[] = {
    {"fenk", demo_fenk, "C++ front end: g++ -S, the assembly wrapped into intermediate C"},
    {"balk", demo_balk, "C compiler: gcc -S"},
    {"tursk", demo_tursk, "assembler: as"},
    {"hovsk", demo_hovsk, "C++ pre-linker: writes the object list"},
    {"jorsk", demo_jorsk, "linker: ld (ld -r for -r)"},
    {"sarsk", demo_sarsk, "dump tool: nm"},
    {"gamsk", demo_gamsk, "C++ muncher: a C file from the dump"},
    {"wirk", demo_wirk, "locator: objcopy, and a map file for -M"},
};

}  // namespace

int main(int argc, char** argv) {
    demo_run run;
    demo_read_words(argc, argv, &run);
    for (const demo_tool& tool : tools) {
        if (run.tool != tool.name) continue;
        // The words are counted after the command file is expanded, so an empty command file also
        // leads to the usage text and status 0. The tools called below therefore have at least one
        // word.
        if (run.words.empty()) {
            std::printf(
                "usage: %s -f <command file>\n"
                "  demonstration %s (host code, not M16C code)\n",
                tool.name, tool.does);
            return 0;
        }
        return tool.run(run);
    }
    std::fprintf(stderr,
                 "%s: not a tool of the demonstration toolchain; install this program as"
                 " fenk, balk, tursk, hovsk, jorsk, sarsk, gamsk or wirk\n",
                 run.tool.c_str());
    return 1;
}
