// Option processing: table rows whose flag words name the receiving tools.
//
// Every argument beginning with "-" is looked up in option_list (built once by
// build_option_list); each row that matches routes the option to the tool
// lists its flags name, may make the engine react, may record it for the
// recompilation command, and may end the search.
#pragma once

#include <cstdint>

#include "engine/engine.h"

enum : uint32_t {
    OPT_ENGINE = 0x00000001,
    OPT_C = 0x00000002,
    OPT_ASM = 0x00000008,
    OPT_LINK = 0x00000010,
    OPT_LC = 0x00000020,
    OPT_CXX = 0x00000040,
    OPT_PRELINK = 0x00000080,
    OPT_MUNCH = 0x00000100,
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

// Fills eng.option_list in search order: the -W rows (sorted by name,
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
// Records the option in eng.recompile_opts in the control program's own form,
// without repeating what is already recorded.
void add_recompile_option(const option_entry* row, const char* value);
// The engine's own reaction to a row with OPT_ENGINE.
void engine_option(const option_entry* row, const char* value);
