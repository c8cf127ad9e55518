// The option search list: pointers to the table rows (never copied), in the
// order in which process_option tries them, and its index by the second
// character of the row names.
#include <cstring>

#include "engine/option_index.h"
#include "engine/options.h"

namespace {

constexpr uint32_t kInitialRows = 200;

void add_rows(strlist* list, const option_entry* table) {
    for (const option_entry* row = table; row && row->name; ++row) {
        // The list holds untyped pointers; the rows are only ever read.
        strlist_add(list, const_cast<option_entry*>(row));
    }
}

// Sorting under this order puts "-Wcp" before its prefix "-Wc".
int by_name_descending(const void* a, const void* b) {
    return std::strcmp(static_cast<const option_entry*>(b)->name,
                       static_cast<const option_entry*>(a)->name);
}

}  // namespace

void option_index_rebuild(const strlist* list) {
    option_row_index& row_index = eng.option_rows;
    for (std::vector<uint32_t>& rows : row_index.by_second) rows.clear();
    row_index.list = list;
    row_index.count = strlist_count(list);
    for (uint32_t i = 0; i < row_index.count; ++i) {
        const auto* row = static_cast<const option_entry*>(strlist_get(list, i));
        if (!row || !row->name) break;  // a row without a name ends the search
        const char second = row->name[0] ? row->name[1] : '\0';
        row_index.by_second[static_cast<unsigned char>(second)].push_back(i);
    }
}

const std::vector<uint32_t>& option_rows_by_second(char second) {
    const option_row_index& row_index = eng.option_rows;
    if (row_index.list != eng.option_list || row_index.count != strlist_count(eng.option_list)) {
        option_index_rebuild(eng.option_list);
    }
    return row_index.by_second[static_cast<unsigned char>(second)];
}

void build_option_list() {
    strlist* list = strlist_new(kInitialRows);
    add_rows(list, engine_w_options);
    strlist_sort(list, by_name_descending);  // the -W rows are all the list holds yet
    add_rows(list, hooks.cc_option_table);
    add_rows(list, engine_format_options);
    add_rows(list, engine_main_options);
    add_rows(list, engine_added_options);
    add_rows(list, hooks.cc_option_table2);
    eng.option_list = list;
    option_index_rebuild(list);
}
