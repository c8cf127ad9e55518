// Option processing: table rows whose flag words name the receiving tools.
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

// The engine's tables, each closed by a row with a null name.
extern const option_entry engine_w_options[];
extern const option_entry engine_format_options[];
extern const option_entry engine_main_options[];

void build_option_list();
void process_option(const char* argument);
void add_tool_option(strlist* list, const option_entry* row, const char* value);
void add_recompile_option(const option_entry* row, const char* value);
void engine_option(const option_entry* row, const char* value);
