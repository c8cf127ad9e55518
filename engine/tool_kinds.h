// The kinds of tool the engine runs, one row each. From the rows follow the
// tool option lists the engine makes and releases (engine), the lists a
// row's flags route an option to and the -W options that pass a word to one
// tool (options, option_tables), the lists the memory model goes to
// (classify), the words that put a tool into its preprocessing or its
// make-dependencies mode (pipeline, dependencies), the -W lines of the
// engine's usage text (usage) and the engine's own command line for a target
// that brings no builder (tool). What a target does per tool is the
// target's, behind its hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/engine.h"
#include "engine/options.h"

struct tool_kind {
    int type = 0;  // TOOL_*
    // The flag of the option rows that reach the tool (OPT_*); 0: no row
    // does.
    uint32_t route = 0;
    // The options the tool receives beyond what its phase adds; for the C
    // compiler those of the user's C sources.
    strlist* engine_state::*options = nullptr;
    // The C compiler's second list, for the C the engine writes (the front
    // end's and the muncher's) and intermediate C inputs; null for the others.
    strlist* engine_state::*generated_options = nullptr;
    // The option that passes the rest of its word to this tool alone, as it
    // stands ("-Wa-x" gives the assembler "-x"); whether it is recorded for
    // recompilation; its line in the engine's usage text.
    const char* pass_option = nullptr;
    bool pass_recorded = false;
    const char* pass_usage_line = nullptr;
    // The tool's lists receive "-M" followed by the memory model.
    bool takes_memory_model = false;
    // Under -E: the word that makes the tool preprocess only (null: the tool
    // preprocesses nothing), the word for the make-dependencies variant (-Em,
    // also the word the dependency file asks the tool with), and whether the
    // word takes the letter of the line variant (-El).
    const char* preprocess_word = nullptr;
    const char* make_dependencies_word = nullptr;
    bool takes_lines_letter = false;
    // The engine's own command line (a target without a builder): "-o"
    // joined to the output name rather than before it; the word that takes
    // the place of "-o" while preprocessing; under -err the option that asks
    // for error files, followed by the error file's name where
    // error_file_named; a word after the options.
    bool output_joined = false;
    const char* preprocess_output_word = nullptr;
    const char* error_option = nullptr;
    bool error_file_named = false;
    const char* closing_word = nullptr;
};

// In the order in which an option reaches the tool lists (c_opts, then
// ic_opts, cxx_opts, munch_opts, prelink_opts, asm_opts, link_opts,
// lc_opts).
inline constexpr tool_kind tool_kinds[] = {
    {.type = TOOL_CC,
     .route = OPT_C,
     .options = &engine_state::c_opts,
     .generated_options = &engine_state::ic_opts,
     .pass_option = "-Wc",
     .pass_recorded = true,
     .pass_usage_line = "   -Wc<arg>\tpass argument directly to the C compiler",
     .takes_memory_model = true,
     .preprocess_word = "-E",
     .make_dependencies_word = "-Em",
     .takes_lines_letter = true,
     .error_option = "-err"},
    {.type = TOOL_CXX,
     .route = OPT_CXX,
     .options = &engine_state::cxx_opts,
     .pass_option = "-Wcp",
     .pass_recorded = true,
     .pass_usage_line = "   -Wcp<arg>\tpass argument directly to the C++ compiler",
     .takes_memory_model = true,
     .preprocess_word = "-E",
     .make_dependencies_word = "-M",
     .preprocess_output_word = "--output",
     .error_option = "--error_output",
     .error_file_named = true},
    {.type = TOOL_MUNCH, .route = OPT_MUNCH, .options = &engine_state::munch_opts},
    {.type = TOOL_PRELINK,
     .route = OPT_PRELINK,
     .options = &engine_state::prelink_opts,
     .pass_option = "-Wpl",
     .pass_usage_line = "   -Wpl<arg>\tpass argument directly to the C++ pre-linker"},
    {.type = TOOL_ASM,
     .route = OPT_ASM,
     .options = &engine_state::asm_opts,
     .pass_option = "-Wa",
     .pass_recorded = true,
     .pass_usage_line = "   -Wa<arg>\tpass argument directly to the assembler",
     .error_option = "-err"},
    {.type = TOOL_LINK,
     .route = OPT_LINK,
     .options = &engine_state::link_opts,
     .pass_option = "-Wlk",
     .pass_usage_line = "   -Wlk<arg>\tpass argument directly to the linker",
     .output_joined = true,
     .error_option = "-err"},
    {.type = TOOL_LC,
     .route = OPT_LC,
     .options = &engine_state::lc_opts,
     .pass_option = "-Wlc",
     .pass_usage_line = "   -Wlc<arg>\tpass argument directly to the locator",
     .output_joined = true,
     .error_option = "-err"},
    {.type = TOOL_DUMP, .options = &engine_state::dump_opts, .closing_word = "-e1"},
};

inline constexpr std::size_t TOOL_KIND_COUNT = std::size(tool_kinds);

// The row of the tool type; null for a type the engine runs no tool of
// (the control program itself, the numbers that name no tool).
constexpr const tool_kind* tool_kind_of(int tool_type) {
    for (const tool_kind& kind : tool_kinds) {
        if (kind.type == tool_type) return &kind;
    }
    return nullptr;
}

// Calls visit with each option list of the kind (a member of engine_state):
// its own, then the C compiler's second.
template <typename Visit>
constexpr void for_each_list(const tool_kind& kind, Visit visit) {
    visit(kind.options);
    if (kind.generated_options != nullptr) visit(kind.generated_options);
}

// How many rows have a -W option.
inline constexpr std::size_t PASS_OPTION_COUNT = [] {
    std::size_t count = 0;
    for (const tool_kind& kind : tool_kinds) count += kind.pass_option != nullptr;
    return count;
}();

// How many option lists the rows name.
inline constexpr std::size_t TOOL_LIST_COUNT = [] {
    std::size_t count = 0;
    for (const tool_kind& kind : tool_kinds) for_each_list(kind, [&](auto) { ++count; });
    return count;
}();

// Each tool type has one row, each route flag and each list one tool; a
// -W option has its route and its usage line; -E has both its words.
constexpr bool tool_kinds_well_formed() {
    for (std::size_t i = 0; i < TOOL_KIND_COUNT; ++i) {
        const tool_kind& kind = tool_kinds[i];
        if (kind.type <= 0 || kind.type >= TOOL_TYPE_COUNT || kind.options == nullptr) return false;
        if ((kind.route & (kind.route - 1)) != 0) return false;  // one flag at most
        // A -W option routes by the flag and has its usage line.
        if ((kind.pass_option != nullptr) != (kind.pass_usage_line != nullptr)) return false;
        if (kind.pass_option != nullptr && kind.route == 0) return false;
        // A tool that preprocesses has the make-dependencies variant too.
        if (kind.preprocess_word != nullptr && kind.make_dependencies_word == nullptr) return false;
        for (std::size_t j = i + 1; j < TOOL_KIND_COUNT; ++j) {
            const tool_kind& other = tool_kinds[j];
            if (kind.type == other.type || (kind.route & other.route) != 0) return false;
            if (kind.options == other.options || kind.options == other.generated_options)
                return false;
            if (kind.generated_options != nullptr &&
                (kind.generated_options == other.options ||
                 kind.generated_options == other.generated_options))
                return false;
        }
    }
    return true;
}
static_assert(tool_kinds_well_formed(),
              "a tool type, route or list stands in two rows, or a -W or -E row lacks a part");
