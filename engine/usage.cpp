// The usage printer, and the engine's usage text for a target that brings
// none of its own.
#include "engine/usage.h"

#include <array>
#include <cstddef>

#include "engine/engine.h"
#include "engine/locator_formats.h"

namespace {

const char* const general_options[] = {
    "Usage:",
    "   %s [options] files",
    "",
    "Summary of options:",
    "   -?        display options",
    "   -V        display version header",
    "",
    "   -al       create absolute list files",
    "   -c        stop after object file creation",
    "   -cc       compile C++ files to intermediate C and stop",
    "   -cl       stop after linking",
    "   -cm       force invocation of the C++ muncher",
    "   -cp       force invocation of the C++ pre-linker",
    "   -cs       compile C and C++ files to assembly and stop",
    "   -c++      force C files to C++ mode",
    "   -noc++    force C++ files to C mode",
    "   -f <file> read arguments from file (\"-\" denotes standard input)",
    "   -j[<n>]   run up to n tools at once (one per processor without n)",
    "   -nolib    do not link with the standard libraries",
    "   -nomap    do not produce a locator map file",
    "   -o <file> specify the output file",
    "   -tmp      keep temporary files created during compilation",
    "   -trace <file> write every tool run into a timeline file",
    "   -v        verbose option: show commands invoked",
    "   -v0       same as -v, but commands are not started",
    "   -wc++     enable C and assembler warnings for C++ files",
    nullptr,
};

// A line for each locator output format, closed by a null entry.
constexpr std::array<const char*, LOCATOR_FORMAT_COUNT + 1> format_lines() {
    std::array<const char*, LOCATOR_FORMAT_COUNT + 1> lines = {};
    for (std::size_t i = 0; i < LOCATOR_FORMAT_COUNT; ++i) lines[i] = locator_formats[i].usage_line;
    return lines;
}

constexpr std::array<const char*, LOCATOR_FORMAT_COUNT + 1> format_options = format_lines();

const char* const tool_options[] = {
    "Special tool specific option handling:",
    "",
    "   -Wa<arg>\tpass argument directly to the assembler",
    "   -Wc<arg>\tpass argument directly to the C compiler",
    "   -Wcp<arg>\tpass argument directly to the C++ compiler",
    "   -Wlc<arg>\tpass argument directly to the locator",
    "   -Wlk<arg>\tpass argument directly to the linker",
    "   -Wpl<arg>\tpass argument directly to the C++ pre-linker",
    "",
    "Remaining options are passed to the appropriate compiler phase.",
    nullptr,
};

const char* const* const default_usage_text[] = {general_options, format_options.data(),
                                                 tool_options};

}  // namespace

void print_usage_text(FILE* stream, const char* const* lines) {
    for (const char* const* line = lines; *line; ++line) {
        std::fprintf(stream, *line, "velk");
        std::fputs("\n", stream);
    }
}

void print_usage(FILE* stream) {
    if (hooks.cc_usage_func) {
        hooks.cc_usage_func(stream);
        return;
    }
    for (const char* const* part : default_usage_text) {
        print_usage_text(stream, part);
        std::fputs("\n", stream);
    }
}
