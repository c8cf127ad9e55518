// Looking an option up in option_list and dispatching every row that matches.
#include <cstring>

#include "engine/messages.h"
#include "engine/option_index.h"
#include "engine/options.h"

namespace {

// The argument after the option. It is fetched when the first row needs it;
// every later row of the same option gets the same text.
struct following_argument {
    const char* text = nullptr;
    bool fetched = false;
};

const char* take_following(following_argument& following, const option_entry* row) {
    if (!following.fetched) {
        following.text = next_argument();
        following.fetched = true;
    }
    if (!following.text) msg_error(MSG_MISSING_OPTION_ARG, row->name);
    return following.text;
}

bool is_long_name(const char* name) {
    return name[0] == '-' && name[1] == '-';
}

// The row's value for an option whose text after the row's name is `rest`,
// or null when the row's value form does not fit.
const char* row_value(const option_entry* row, const char* rest, following_argument& following) {
    switch (row->flags & OPT_ARG_MASK) {
        case OPT_ARG_NONE:
            return *rest ? nullptr : rest;
        case OPT_ARG_ATTACHED:
            return *rest ? rest : nullptr;
        case OPT_ARG_SEPARATE:
            if (!*rest) return take_following(following, row);
            if (rest[0] == '=' && is_long_name(row->name)) return rest + 1;
            return nullptr;
        default:  // OPT_ARG_EITHER
            return *rest ? rest : take_following(following, row);
    }
}

struct tool_route {
    uint32_t flag;
    strlist* engine_state::*list;
};

// The tool lists in the order in which a row's options reach them.
constexpr tool_route kRoutes[] = {
    {OPT_C, &engine_state::c_opts},
    {OPT_C, &engine_state::ic_opts},
    {OPT_CXX, &engine_state::cxx_opts},
    {OPT_MUNCH, &engine_state::munch_opts},
    {OPT_PRELINK, &engine_state::prelink_opts},
    {OPT_ASM, &engine_state::asm_opts},
    {OPT_LINK, &engine_state::link_opts},
    {OPT_LC, &engine_state::lc_opts},
};

void dispatch(const option_entry* row, const char* value) {
    for (const tool_route& route : kRoutes) {
        if (row->flags & route.flag) add_tool_option(eng.*route.list, row, value);
    }
    if (row->flags & OPT_ENGINE) engine_option(row, value);
    if (row->flags & OPT_RECOMPILE) add_recompile_option(row, value);
}

}  // namespace

void process_option(const char* argument) {
    int matches = 0;
    following_argument following;
    // An empty text has no second character to read.
    const char second = argument[0] ? argument[1] : '\0';

    // Only the rows whose names share the option's second character can
    // match; the index hands them over in search order.
    for (uint32_t position : option_rows_by_second(second)) {
        const auto* row = static_cast<const option_entry*>(strlist_get(eng.option_list, position));
        const size_t length = std::strlen(row->name);
        if (std::strncmp(row->name, argument, length) != 0) continue;
        const char* value = row_value(row, argument + length, following);
        if (!value) continue;

        ++matches;
        dispatch(row, value);
        if (hooks.cc_option_func && hooks.cc_option_func(row, value) != 0) break;
        if (row->flags & OPT_FINAL) break;
    }
    if (matches == 0) msg_error(MSG_UNRECOGNIZED_OPTION, argument);
}
