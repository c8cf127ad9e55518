// The engine's option tables. The row format and its flags are the options
// module's (options.h); build_option_list puts the rows in search order.
#pragma once

#include <array>

#include "engine/options.h"

// The engine's tables, each closed by a row with a null name.
// The -W rows, made from tool_kinds, in their search order.
extern const option_entry* const engine_w_options;
// The rows of the locator output formats, made from locator_formats.
extern const option_entry* const engine_format_options;
extern const option_entry engine_main_options[];
// Options of this program beyond the tables above, searched after the main
// table; no row of theirs matches what a row above would match.
extern const option_entry engine_added_options[];

// The engine's tables with their groups, made when the program is compiled,
// for the search list (build_option_list): the -W rows, and the output
// formats, the main table and the added rows, in this order.
extern const option_block engine_pass_block;
extern const std::array<option_block, 3> engine_own_blocks;
