// Option processing: table rows whose flag words name the receiving tools.
//
// Every argument beginning with "-" is looked up in the search list
// (eng.option_search, put together once by build_option_list); each row that
// matches routes the option to the tool
// lists its flags name, may make the engine react, may record it for the
// recompilation command, and may end the search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"
#include "engine/locator_formats.h"

enum : uint32_t {
    OPT_ENGINE = 0x00000001,
    OPT_C = 0x00000002,
    OPT_ASM = 0x00000008,
    OPT_LINK = 0x00000010,
    OPT_LC = 0x00000020,
    OPT_CXX = 0x00000040,
    OPT_PRELINK = 0x00000080,
    OPT_MUNCH = 0x00000100,
    // The value names a file or a directory (options_anchored).
    OPT_FILE_VALUE = 0x00000200,
    OPT_RECOMPILE = 0x04000000,
    OPT_ARG_MASK = 0x18000000,
    OPT_ARG_NONE = 0x00000000,
    OPT_ARG_ATTACHED = 0x08000000,
    OPT_ARG_SEPARATE = 0x10000000,
    OPT_ARG_EITHER = 0x18000000,
    OPT_GLUE = 0x20000000,
    OPT_PAIR = 0x40000000,
    OPT_FINAL = 0x80000000,
};

// What the engine itself does for a row with OPT_ENGINE (engine_option). The
// row carries the number of its reaction in bits 16 to 23 of its flag word,
// so that the reaction follows the row and not the option's name. 0: the
// engine only accepts the option (the target's option hook may react to
// it, or it is accepted for compatibility and has no effect).
enum engine_reaction : uint32_t {
    REACT_NONE = 0,
    // Settings set by the option alone.
    REACT_ABS_LIST,
    REACT_STOP_AT_OBJECT,
    REACT_STOP_AT_IC,
    REACT_STOP_AT_SOURCE,
    REACT_STOP_AT_LINK,
    REACT_FORCE_MUNCH,
    REACT_FORCE_PRELINK,
    REACT_FORCE_CXX,
    REACT_FORCE_C,
    REACT_NO_STD_LIBS,
    REACT_NO_MAP,
    // Choosing a locator output format: REACT_FORMAT + n for row n of
    // locator_formats (format_reaction).
    REACT_FORMAT,
    REACT_KEEP_TEMPS = REACT_FORMAT + LOCATOR_FORMAT_COUNT,
    REACT_VERBOSE,
    REACT_SHOW_ONLY,  // -v0: echo every tool, run none
    REACT_CXX_WARNINGS,
    REACT_ERROR_FILES,
    REACT_REMOVE_INST_FLAGS,
    REACT_LIST_OBJECT_FILES,
    REACT_PRELINK_LOCAL_ONLY,
    REACT_PRELINK_COPY_IF_NONLOCAL,
    REACT_PREPROCESS,
    REACT_DEPENDENCIES,
    // Settings of which the first occurrence counts.
    REACT_AUTO_INST,
    REACT_NO_AUTO_INST,
    REACT_ONE_INST_PER_OBJECT,
    REACT_NO_ONE_INST_PER_OBJECT,
    REACT_EXCEPTIONS,
    REACT_NO_EXCEPTIONS,
    REACT_INSTANTIATE,
    // Reactions to the value.
    REACT_PREPROCESS_LETTERS,
    REACT_LIB_VARIANT,
    REACT_MODEL_OR_MAP,
    REACT_LIBRARY,
    REACT_OUTPUT,
    REACT_INST_DIR,
    REACT_JOBS,
    REACT_TRACE,
    REACT_INST_FILE,
    REACT_DEPENDENCY_FILE,
    REACT_COUNT,
};

constexpr uint32_t OPT_REACTION_SHIFT = 16;
constexpr uint32_t OPT_REACTION_MASK = 0x00FF0000;
static_assert(REACT_COUNT <= (OPT_REACTION_MASK >> OPT_REACTION_SHIFT) + 1);

// The flags of a row the engine reacts to: OPT_ENGINE and the reaction.
constexpr uint32_t reacts(engine_reaction reaction) {
    return OPT_ENGINE | static_cast<uint32_t>(reaction) << OPT_REACTION_SHIFT;
}
constexpr engine_reaction reaction_of(const option_entry* row) {
    return static_cast<engine_reaction>((row->flags & OPT_REACTION_MASK) >> OPT_REACTION_SHIFT);
}
// The reaction that chooses the format of row n of locator_formats.
constexpr engine_reaction format_reaction(std::size_t row) {
    return static_cast<engine_reaction>(REACT_FORMAT + row);
}

// The rows of a table (none for null) up to the row without a name that
// closes it.
constexpr std::size_t option_rows_in(const option_entry* table) {
    std::size_t count = 0;
    while (table != nullptr && table[count].name != nullptr) ++count;
    return count;
}

// The group of the row in its option_block: the second character of its name.
constexpr unsigned char option_group(const option_entry* row) {
    return static_cast<unsigned char>(row->name[0] != '\0' ? row->name[1] : '\0');
}

// Fills grouped (count entries) and group_start (OPTION_GROUPS + 1) with the
// positions of the rows grouped by option_group, each group in the rows'
// order. The engine's tables are grouped so when the program is compiled,
// the target's when they are registered.
constexpr void group_option_rows(const option_entry* rows, uint32_t count, uint32_t* grouped,
                                 uint32_t* group_start) {
    for (std::size_t group = 0; group <= OPTION_GROUPS; ++group) group_start[group] = 0;
    for (uint32_t i = 0; i < count; ++i) ++group_start[option_group(&rows[i]) + 1];
    for (std::size_t group = 1; group <= OPTION_GROUPS; ++group) {
        group_start[group] += group_start[group - 1];
    }
    // Each row goes to the end of its group so far; the starts move on with
    // it and are moved back afterwards.
    for (uint32_t i = 0; i < count; ++i) grouped[group_start[option_group(&rows[i])]++] = i;
    for (std::size_t group = OPTION_GROUPS; group > 0; --group) {
        group_start[group] = group_start[group - 1];
    }
    group_start[0] = 0;
}

// Puts eng.option_search together in search order: the -W rows (by name,
// descending, so "-Wcp" is tried before "-Wc"), the target's first table, the
// output formats, the main table, the engine's added rows, the target's
// second table.
void build_option_list();
// Looks the option up and dispatches every matching row; reports message 21
// or 22 (and leaves the program) on a missing value or no match at all.
void process_option(const char* argument);
// Adds the option to a tool list: replacement (or name) glued to the value,
// followed by the value, or alone, as the row's flags say.
void add_tool_option(strlist* list, const option_entry* row, const char* value);
// A copy of the tool list for a tool that runs in another directory than
// the current one: every relative file or directory a row with
// OPT_FILE_VALUE added to the list made absolute, every other word as it
// is. A new list, with new names.
strlist* options_anchored(const strlist* list);
// Records the option in eng.recompile_opts in the control program's own form,
// without repeating what is already recorded.
void add_recompile_option(const option_entry* row, const char* value);
// The engine's own reaction to a row with OPT_ENGINE: the one its flags name.
void engine_option(const option_entry* row, const char* value);
// Whether engine_option has the reaction (never REACT_NONE): the self-check
// of the tables.
bool engine_reaction_handled(engine_reaction reaction);
