// Option processing: the search list of table rows, the look-up of one
// option and the dispatch of every row that matches to the tool lists, the
// recompilation record and the engine's own reactions.
#include "engine/options.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/arguments.h"
#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/option_tables.h"
#include "engine/tool_kinds.h"
#include "engine/trace.h"
#include "platform/platform.h"

// ---- the search list: the option tables (never copied), in the order in which
// process_option tries them, each with its rows grouped by the second
// character of their names. An option can only match a row whose
// name has its own second character, so process_option tries just those
// rows, still in search order.

namespace {

// A target's table: its rows (a row without a name ends them), and their
// groups, at `at` on in eng.option_search.target_grouped, which has room.
option_block target_block(const option_entry* table, std::size_t& at,
                          std::array<uint32_t, OPTION_GROUPS + 1>& group_start) {
    const auto count = static_cast<uint32_t>(option_rows_in(table));
    if (count == 0) return {};
    uint32_t* grouped = eng.option_search.target_grouped.data() + at;
    at += count;
    group_option_rows(table, count, grouped, group_start.data());
    return {table, count, grouped, group_start.data()};
}

}  // namespace

void build_option_list() {
    option_search_list& search = eng.option_search;
    search.target_grouped.assign(
        option_rows_in(hooks.cc_option_table) + option_rows_in(hooks.cc_option_table2), 0);
    std::size_t at = 0;
    search.blocks = {
        engine_pass_block,
        target_block(hooks.cc_option_table, at, search.target_group_start[0]),
        engine_own_blocks[0],
        engine_own_blocks[1],
        engine_own_blocks[2],
        target_block(hooks.cc_option_table2, at, search.target_group_start[1]),
    };
}

// ---- looking an option up and dispatching every row that matches ---------------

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

// The tool lists an option row can reach, by the flag that reaches each, in
// the order of the tool kinds' rows: a short table of their own, as every
// row of every option is dispatched through it.
constexpr std::size_t ROUTED_LIST_COUNT = [] {
    std::size_t count = 0;
    for (const tool_kind& kind : tool_kinds) {
        if (kind.route != 0) for_each_list(kind, [&](auto) { ++count; });
    }
    return count;
}();

constexpr std::array<tool_route, ROUTED_LIST_COUNT> tool_routes = [] {
    std::array<tool_route, ROUTED_LIST_COUNT> routes = {};
    std::size_t at = 0;
    for (const tool_kind& kind : tool_kinds) {
        if (kind.route == 0) continue;
        for_each_list(kind, [&](strlist* engine_state::*list) {
            routes[at++] = {kind.route, list};
        });
    }
    return routes;
}();

void dispatch(const option_entry* row, const char* value) {
    for (const tool_route& route : tool_routes) {
        if (row->flags & route.flag) add_tool_option(eng.*route.list, row, value);
    }
    if (row->flags & OPT_ENGINE) engine_option(row, value);
    if (row->flags & OPT_RECOMPILE) add_recompile_option(row, value);
}

// Tries the rows of the block that can match the argument, in search order;
// false once a row ends the search.
bool search_block_rows(const option_block& block, unsigned char group, const char* argument,
                       int& matches, following_argument& following) {
    if (block.count == 0) return true;
    const uint32_t end = block.group_start[group + 1];
    for (uint32_t i = block.group_start[group]; i < end; ++i) {
        const option_entry* row = &block.rows[block.grouped[i]];
        const size_t length = std::strlen(row->name);
        if (std::strncmp(row->name, argument, length) != 0) continue;
        const char* value = row_value(row, argument + length, following);
        if (!value) continue;

        ++matches;
        dispatch(row, value);
        if (hooks.cc_option_func && hooks.cc_option_func(row, value) != 0) return false;
        if (row->flags & OPT_FINAL) return false;
    }
    return true;
}

}  // namespace

void process_option(const char* argument) {
    int matches = 0;
    following_argument following;
    eng.option_word = nullptr;
    // An empty text has no second character to read.
    const auto group = static_cast<unsigned char>(argument[0] != '\0' ? argument[1] : '\0');
    for (const option_block& block : eng.option_search.blocks) {
        if (!search_block_rows(block, group, argument, matches, following)) break;
    }
    if (matches == 0) msg_error(MSG_UNRECOGNIZED_OPTION, argument);
}

// ---- adding an option to a tool list, and recording it for the recompilation
// command without repeats

void add_tool_option(strlist* list, const option_entry* row, const char* value) {
    const char* name = row->replacement ? row->replacement : row->name;
    bool names_file = (row->flags & OPT_FILE_VALUE) != 0 && value != nullptr;
    if (row->flags & OPT_GLUE) {
        if (names_file) {
            eng.file_values.push_back(
                {list, strlist_count(list), static_cast<uint32_t>(std::strlen(name))});
        }
        dstring* shared = eng.option_word;
        std::size_t name_length = std::strlen(name);
        if (!names_file && shared != nullptr &&
            std::strncmp(name_text(shared), name, name_length) == 0 &&
            std::strcmp(name_text(shared) + name_length, value) == 0) {
            strlist_add(list, shared);
            return;
        }
        list_add_joined(list, name, value);
        // A word that names a file may be made absolute in one list alone.
        eng.option_word = names_file
                              ? nullptr
                              : static_cast<dstring*>(strlist_get(list, strlist_count(list) - 1));
    } else {
        list_add_word(list, name);
        if (!(row->flags & OPT_PAIR)) return;
        if (names_file) eng.file_values.push_back({list, strlist_count(list), 0});
        list_add_word(list, value);
    }
}

namespace {

bool is_relative(const char* name) {
    bool drive = std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    return name[0] != '\0' && name[0] != '/' && name[0] != '\\' && !drive;
}

}  // namespace

strlist* options_anchored(const strlist* list) {
    strlist* anchored = strlist_new(strlist_count(list) + 1);
    list_add_copies(anchored, list);
    for (const file_value& value : eng.file_values) {
        if (value.list != list || value.index >= strlist_count(anchored)) continue;
        auto word = static_cast<dstring*>(strlist_get(anchored, value.index));
        const char* name = name_text(word) + value.offset;
        if (!is_relative(name)) continue;
        dstring* absolute = absolute_name(name);
        dstring_set_length(word, static_cast<int>(value.offset));
        dstring_add_ds(word, absolute);
        dstring_free(absolute);
    }
    return anchored;
}

namespace {

std::string_view text_of(const dstring* ds) {
    return std::string_view(ds->start, static_cast<size_t>(ds->end - ds->start));
}

// The index of the first element of recompile_opts with each text
// (engine.h). Other parts of the engine append to the list as well, so each
// use first takes in the elements added since the last one; a different or
// shorter list starts the index afresh. Copies in a hash map of strings were
// a third of the time of an option on the way to the recompilation record,
// and most of its memory.
constexpr size_t FIRST_SLOTS = 64;

uint32_t text_hash(std::string_view text) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

uint32_t slot_hash(uint64_t slot) {
    return static_cast<uint32_t>(slot >> 32);
}
uint32_t slot_position(uint64_t slot) {
    return static_cast<uint32_t>(slot) - 1;
}

// The slot of the first element with the text, or the empty slot where it
// would go.
uint64_t& find_slot(recompile_index& index, std::string_view text, uint32_t hash) {
    const size_t mask = index.slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        uint64_t& slot = index.slots[i];
        if (slot == 0) return slot;
        if (slot_hash(slot) != hash) continue;
        const auto* element =
            static_cast<const dstring*>(strlist_get(index.list, slot_position(slot)));
        if (element && text_of(element) == text) return slot;
    }
}

void grow(recompile_index& index) {
    std::vector<uint64_t> old = std::move(index.slots);
    index.slots.assign(old.empty() ? FIRST_SLOTS : 2 * old.size(), 0);
    const size_t mask = index.slots.size() - 1;
    for (uint64_t slot : old) {
        if (slot == 0) continue;
        size_t i = slot_hash(slot) & mask;
        while (index.slots[i] != 0) i = (i + 1) & mask;
        index.slots[i] = slot;
    }
}

void take_in(recompile_index& index, uint32_t position) {
    const auto* element = static_cast<const dstring*>(strlist_get(index.list, position));
    if (!element) return;
    if (2 * (index.used + 1) > index.slots.size()) grow(index);
    const std::string_view text = text_of(element);
    const uint32_t hash = text_hash(text);
    uint64_t& slot = find_slot(index, text, hash);
    if (slot != 0) return;  // an earlier element holds the text
    slot = static_cast<uint64_t>(hash) << 32 | (static_cast<uint64_t>(position) + 1);
    ++index.used;
}

recompile_index& current_index() {
    recompile_index& index = eng.recompile_seen;
    const strlist* list = eng.recompile_opts;
    if (list != index.list || strlist_count(list) < index.indexed) {
        index.slots.clear();
        index.used = 0;
        index.list = list;
        index.indexed = 0;
    }
    for (; index.indexed < strlist_count(list); ++index.indexed) take_in(index, index.indexed);
    return index;
}

// The index of the first element equal to the text, or -1.
int64_t first_equal(recompile_index& index, std::string_view text) {
    if (index.used == 0) return -1;
    const uint64_t slot = find_slot(index, text, text_hash(text));
    return slot != 0 ? static_cast<int64_t>(slot_position(slot)) : -1;
}

bool element_equals(uint32_t at, const char* value) {
    const auto* element = static_cast<const dstring*>(strlist_get(eng.recompile_opts, at));
    return element && text_of(element) == value;
}

}  // namespace

void add_recompile_option(const option_entry* row, const char* value) {
    // The word is looked up before it is made: an option that several rows
    // route (-D reaches the C compiler, the assembler and the front end) is
    // a repeat for all rows but the first, and is then never built. The
    // scratch texts keep their room from call to call.
    recompile_index& seen = eng.recompile_seen;
    std::string& word = seen.word;
    std::string& last_word = seen.last_word;
    const strlist*& last_list = seen.last_list;
    uint32_t& last_count = seen.last_count;
    word = row->name;
    const uint32_t form = row->flags & OPT_ARG_MASK;
    if (form & OPT_ARG_ATTACHED) word += value;  // attached or either

    // A word without a separate value is in the record after any call with
    // it; the same word again, with nothing added since, has nothing to do.
    const bool repeats_last = form != OPT_ARG_SEPARATE && last_list == eng.recompile_opts &&
                              last_count == strlist_count(eng.recompile_opts) && word == last_word;
    if (form != OPT_ARG_SEPARATE) {
        last_word = word;
        last_list = eng.recompile_opts;
    }
    if (repeats_last) return;
    const int64_t at = first_equal(current_index(), word);
    if (form == OPT_ARG_SEPARATE) {
        // Only the value after the first occurrence of the name counts.
        if (at >= 0 && element_equals(static_cast<uint32_t>(at) + 1, value)) return;
        strlist_add(eng.recompile_opts, dstring_new(word.c_str()));
        strlist_add(eng.recompile_opts, dstring_new(value));
    } else if (at < 0) {
        // The word the option's tool lists hold already, where it is the same.
        dstring* shared = eng.option_word;
        bool same = shared != nullptr && text_of(shared) == word;
        strlist_add(eng.recompile_opts, same ? shared : dstring_new(word.c_str()));
    }
    last_count = strlist_count(eng.recompile_opts);
}

// ---- the engine's own reaction to the option rows that carry OPT_ENGINE ---------
// A row names its reaction (options.h), so the tables below are keyed by the
// reaction, never by the option's name: renaming a row keeps what it does.

namespace {

using setting = int engine_state::*;

// Reactions that only set a setting. A reaction that sets two has two rows.
struct switch_row {
    engine_reaction reaction;
    setting field;
    int value;
};

constexpr switch_row switch_rows[] = {
    {REACT_ABS_LIST, &engine_state::abs_list, 1},
    {REACT_STOP_AT_OBJECT, &engine_state::stop_at_obj, 1},
    {REACT_STOP_AT_IC, &engine_state::stop_at_ic, 1},
    {REACT_STOP_AT_SOURCE, &engine_state::stop_at_src, 1},
    {REACT_STOP_AT_LINK, &engine_state::stop_at_link, 1},
    {REACT_FORCE_MUNCH, &engine_state::force_munch, 1},
    {REACT_FORCE_PRELINK, &engine_state::force_prelink, 1},
    {REACT_FORCE_CXX, &engine_state::force_cxx, 1},
    {REACT_FORCE_C, &engine_state::force_c, 1},
    {REACT_NO_STD_LIBS, &engine_state::std_libs, 0},
    {REACT_NO_MAP, &engine_state::make_map, 0},
    {REACT_KEEP_TEMPS, &engine_state::keep_temps, 1},
    {REACT_VERBOSE, &engine_state::verbose, 1},
    {REACT_SHOW_ONLY, &engine_state::verbose, 1},
    {REACT_SHOW_ONLY, &engine_state::dry_run, 1},
    {REACT_CXX_WARNINGS, &engine_state::cxx_warnings, 1},
    {REACT_ERROR_FILES, &engine_state::error_files, 1},
    {REACT_REMOVE_INST_FLAGS, &engine_state::remove_inst_flags, 1},
    {REACT_LIST_OBJECT_FILES, &engine_state::list_object_files, 1},
    {REACT_LIST_OBJECT_FILES, &engine_state::force_prelink, 1},
    {REACT_PRELINK_LOCAL_ONLY, &engine_state::prelink_local_only, 1},
    {REACT_PRELINK_COPY_IF_NONLOCAL, &engine_state::prelink_copy_if_nonlocal, 1},
    {REACT_PREPROCESS, &engine_state::preprocess_mode, PP_ONLY},
    {REACT_DEPENDENCIES, &engine_state::preprocess_mode, PP_ONLY | PP_MAKE_DEPS},
};

// Reactions of which only the first occurrence counts; for the pairs, the
// first occurrence of either reaction of the pair. The option also reaches
// the C++ front end when `to_cxx` is set, and is recorded for recompilation.
struct first_only_row {
    engine_reaction reaction;
    setting seen;
    setting field;
    int value;
    bool to_cxx;
};

constexpr first_only_row first_only_rows[] = {
    {REACT_AUTO_INST, &engine_state::auto_inst_seen, &engine_state::auto_instantiate, 1, true},
    {REACT_NO_AUTO_INST, &engine_state::auto_inst_seen, &engine_state::auto_instantiate, 0, true},
    {REACT_ONE_INST_PER_OBJECT, &engine_state::one_inst_seen, &engine_state::one_inst_per_obj, 1,
     false},
    {REACT_NO_ONE_INST_PER_OBJECT, &engine_state::one_inst_seen, &engine_state::one_inst_per_obj, 0,
     false},
    {REACT_EXCEPTIONS, &engine_state::exceptions_seen, &engine_state::cxx_exceptions, 1, true},
    {REACT_NO_EXCEPTIONS, &engine_state::exceptions_seen, &engine_state::cxx_exceptions, 0, true},
    {REACT_INSTANTIATE, &engine_state::instantiate_given, &engine_state::instantiate_given, 1,
     true},
};

// A text setting taken from its first occurrence only.
void take_once(dstring*& slot, const char* value) {
    if (!slot) slot = dstring_new(value);
}

// -E with its letters: "l" keeps the line directives, "m" writes make rules.
void preprocess_only(const option_entry*, const char* letters) {
    eng.preprocess_mode = PP_ONLY;
    for (const char* letter = letters; *letter; ++letter) {
        if (*letter == 'l') {
            eng.preprocess_mode |= PP_LINES;
        } else if (*letter == 'm') {
            eng.preprocess_mode |= PP_MAKE_DEPS;
        } else {
            msg_error(MSG_UNRECOGNIZED_OPTION, "-E");
        }
    }
}

// The largest -j taken as it is; a larger count runs this many tools, as
// more at once would only exhaust the system's processes and descriptors.
constexpr int MOST_JOBS = 256;

// -j alone: one tool for every processor; -jN: N tools. Every occurrence
// must be well formed; only the first counts, as for the other settings
// taken once. An attached value follows the row's name inside the argument
// itself, so the option as given is reported without a copy (a copy would
// be left unreleased when the message ends the run).
void set_jobs(const option_entry* row, const char* count) {
    int jobs = 0;
    if (!*count) {
        jobs = plat_processor_count();
    } else {
        bool digits_only = true;
        for (const char* digit = count; *digit; ++digit) {
            if (*digit < '0' || *digit > '9') {
                digits_only = false;
                break;
            }
            // Counted no further than just past the largest.
            if (jobs <= MOST_JOBS) jobs = jobs * 10 + (*digit - '0');
        }
        if (!digits_only || jobs == 0) {
            msg_error(MSG_UNRECOGNIZED_OPTION, count - std::strlen(row->name));
        }
    }
    if (eng.jobs_seen) return;
    eng.jobs = jobs > MOST_JOBS ? MOST_JOBS : jobs;
    eng.jobs_seen = 1;
}

// -F alone asks for the "s" variants of the libraries; with a value it only
// reaches the C compiler.
void library_variant(const option_entry*, const char* value) {
    if (!*value) eng.lib_variant_s = 1;
}

// "-M" alone asks for the map file; with a letter it names the model.
void model_or_map(const option_entry*, const char* value) {
    if (*value) {
        take_once(eng.memory_model, value);
    } else {
        eng.make_map = 1;
    }
}

void library(const option_entry* row, const char* value) {
    add_tool_option(eng.lib_files, row, value);
}

void output_file(const option_entry*, const char* value) {
    take_once(eng.output_file, value);
}

void instantiation_dir(const option_entry*, const char* value) {
    if (eng.inst_dir_given) return;
    dstring_free(eng.inst_dir);  // the default "Template.dir"
    eng.inst_dir = dstring_new(value);
    eng.inst_dir_given = 1;
}

void trace_file(const option_entry*, const char* value) {
    trace_set_file(value);
}

void instantiation_file(const option_entry*, const char* value) {
    take_once(eng.inst_file, value);
}

void dependency_file(const option_entry*, const char* value) {
    take_once(eng.dependency_file, value);
}

// The format a reaction chooses (format_reaction); null for any other
// reaction.
const locator_format* format_of(engine_reaction reaction) {
    if (reaction < REACT_FORMAT || reaction >= REACT_FORMAT + LOCATOR_FORMAT_COUNT) return nullptr;
    return &locator_formats[reaction - REACT_FORMAT];
}

// Reactions whose effect depends on the value.
struct valued_row {
    engine_reaction reaction;
    void (*take)(const option_entry* row, const char* value);
};

constexpr valued_row valued_rows[] = {
    {REACT_PREPROCESS_LETTERS, preprocess_only},
    {REACT_LIB_VARIANT, library_variant},
    {REACT_MODEL_OR_MAP, model_or_map},
    {REACT_LIBRARY, library},
    {REACT_OUTPUT, output_file},
    {REACT_INST_DIR, instantiation_dir},
    {REACT_JOBS, set_jobs},
    {REACT_TRACE, trace_file},
    {REACT_INST_FILE, instantiation_file},
    {REACT_DEPENDENCY_FILE, dependency_file},
};

}  // namespace

void engine_option(const option_entry* row, const char* value) {
    const engine_reaction reaction = reaction_of(row);
    if (const locator_format* format = format_of(reaction)) {
        eng.lc_format = format->id;
        return;
    }
    for (const valued_row& option : valued_rows) {
        if (option.reaction != reaction) continue;
        option.take(row, value);
        return;
    }
    for (const first_only_row& option : first_only_rows) {
        if (option.reaction != reaction) continue;
        if (eng.*option.seen) return;
        eng.*option.seen = 1;
        eng.*option.field = option.value;
        if (option.to_cxx) add_tool_option(eng.cxx_opts, row, value);
        add_recompile_option(row, value);
        return;
    }
    for (const switch_row& option : switch_rows) {
        if (option.reaction == reaction) eng.*option.field = option.value;
    }
}

bool engine_reaction_handled(engine_reaction reaction) {
    if (format_of(reaction) != nullptr) return true;
    for (const valued_row& option : valued_rows) {
        if (option.reaction == reaction) return true;
    }
    for (const first_only_row& option : first_only_rows) {
        if (option.reaction == reaction) return true;
    }
    for (const switch_row& option : switch_rows) {
        if (option.reaction == reaction) return true;
    }
    return false;
}
