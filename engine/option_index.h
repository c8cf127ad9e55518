// The rows of option_list grouped by the second character of their names.
// An option can only match a row whose name has its own second character,
// so process_option tries just those rows, still in search order.
#pragma once

#include <cstdint>
#include <vector>

#include "support/strlist.h"

// Positions in eng.option_list, ascending. Follows the list when it was
// replaced since the last call.
const std::vector<uint32_t>& option_rows_by_second(char second);
// Groups the rows of the list afresh; build_option_list calls it.
void option_index_rebuild(const strlist* list);
