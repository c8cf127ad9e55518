// The usage printer, and the engine's usage text for a target that brings
// none of its own.
#include "engine/usage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "engine/engine.h"
#include "engine/locator_formats.h"
#include "engine/tool_kinds.h"

namespace {

// Builds the default usage text as three null-terminated line lists and prints them in order with
// a blank line after each. The general lines are written out here, while the locator format and -W
// lists are computed at compile time from their tables, so a new row there brings its own line. A
// registered usage hook replaces the whole default text. Every line serves as a printf format, so
// a literal percent sign must be doubled.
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
    // One entry more than there are formats: the value initialization leaves the last one null,
    // which ends the printer's loop.
    std::array<const char*, LOCATOR_FORMAT_COUNT + 1> lines = {};
    for (std::size_t i = 0; i < LOCATOR_FORMAT_COUNT; ++i) lines[i] = locator_formats[i].usage_line;
    return lines;
}

constexpr std::array<const char*, LOCATOR_FORMAT_COUNT + 1> format_options = format_lines();

// The -W lines of the tool kinds, in the order of their options' names,
// between the heading and the closing lines; closed by a null entry.
constexpr const char* const pass_heading[] = {"Special tool specific option handling:", ""};
constexpr const char* const pass_closing[] = {
    "", "Remaining options are passed to the appropriate compiler phase."};
// The final 1 is the closing null. With the six -W rows of tool_kinds this gives 2 + 6 + 2 + 1 =
// 11.
constexpr std::size_t PASS_PART_LINES =
    std::size(pass_heading) + PASS_OPTION_COUNT + std::size(pass_closing) + 1;

constexpr std::array<const char*, PASS_PART_LINES> pass_lines() {
    // Sorting pointers leaves the table itself in its own order, which is the order options reach
    // the tools.
    std::array<const tool_kind*, PASS_OPTION_COUNT> passing = {};
    std::size_t count = 0;
    for (const tool_kind& kind : tool_kinds) {
        if (kind.pass_option != nullptr) passing[count++] = &kind;
    }
    std::sort(passing.begin(), passing.end(), [](const tool_kind* a, const tool_kind* b) {
        // Compared as text, since comparing the bare pointers would order addresses. A prefix
        // sorts first: -Wa, -Wc, -Wcp, -Wlc, -Wlk, -Wpl.
        return std::string_view(a->pass_option) < std::string_view(b->pass_option);
    });
    // The three loops fill all entries but the last, which stays null.
    std::array<const char*, PASS_PART_LINES> lines = {};
    std::size_t at = 0;
    for (const char* line : pass_heading) lines[at++] = line;
    for (const tool_kind* kind : passing) lines[at++] = kind->pass_usage_line;
    for (const char* line : pass_closing) lines[at++] = line;
    return lines;
}

constexpr std::array<const char*, PASS_PART_LINES> tool_options = pass_lines();

const char* const* const default_usage_text[] = {general_options, format_options.data(),
                                                 tool_options.data()};

}  // namespace

void print_usage_text(FILE* stream, const char* const* lines) {
    // Only a null pointer ends the list; an empty string prints as a blank line.
    for (const char* const* line = lines; *line; ++line) {
        // A line without %s leaves the argument unused, which printf permits.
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
