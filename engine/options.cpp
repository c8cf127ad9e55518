// Option processing: the search list of table rows, the look-up of one
// option and the dispatch of every row that matches to the tool lists, the
// recompilation record and the engine's own reactions.
#include "engine/options.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/main_flow.h"
#include "engine/messages.h"
#include "engine/option_tables.h"
#include "engine/trace.h"
#include "platform/platform.h"

// ---- the search list: pointers to the table rows (never copied), in the order
// in which process_option tries them, and its index by the second character
// of the row names (eng.option_rows). An option can only match a row whose
// name has its own second character, so process_option tries just those
// rows, still in search order.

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

// Groups the rows of the list afresh.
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

// Positions in eng.option_list, ascending. Follows the list when it was
// replaced or has grown since the last call.
const std::vector<uint32_t>& option_rows_by_second(char second) {
    const option_row_index& row_index = eng.option_rows;
    if (row_index.list != eng.option_list || row_index.count != strlist_count(eng.option_list)) {
        option_index_rebuild(eng.option_list);
    }
    return row_index.by_second[static_cast<unsigned char>(second)];
}

}  // namespace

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

// ---- adding an option to a tool list, and recording it for the recompilation
// command without repeats

void add_tool_option(strlist* list, const option_entry* row, const char* value) {
    const char* name = row->replacement ? row->replacement : row->name;
    if (row->flags & OPT_GLUE) {
        list_add_joined(list, name, value);
    } else {
        list_add_word(list, name);
        if (row->flags & OPT_PAIR) list_add_word(list, value);
    }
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

uint32_t slot_hash(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
uint32_t slot_position(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }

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
        strlist_add(eng.recompile_opts, dstring_new(word.c_str()));
    }
    last_count = strlist_count(eng.recompile_opts);
}

// ---- the engine's own reaction to the option rows that carry OPT_ENGINE ---------

namespace {

using setting = int engine_state::*;

// Options that only set a setting. An option that sets two has two rows.
struct switch_row {
    const char* name;
    setting field;
    int value;
};

constexpr switch_row kSwitches[] = {
    {"-al", &engine_state::abs_list, 1},
    {"-c", &engine_state::stop_at_obj, 1},
    {"-cc", &engine_state::stop_at_ic, 1},
    {"-cs", &engine_state::stop_at_src, 1},
    {"-cl", &engine_state::stop_at_link, 1},
    {"-cm", &engine_state::force_munch, 1},
    {"-cp", &engine_state::force_prelink, 1},
    {"-c++", &engine_state::force_cxx, 1},
    {"-noc++", &engine_state::force_c, 1},
    {"-nolib", &engine_state::std_libs, 0},
    {"-nomap", &engine_state::make_map, 0},
    {"-f0", &engine_state::lc_format, LC_TIOF},
    {"-tiof", &engine_state::lc_format, LC_TIOF},
    {"-f1", &engine_state::lc_format, LC_IEEE},
    {"-ieee", &engine_state::lc_format, LC_IEEE},
    {"-f2", &engine_state::lc_format, LC_SREC},
    {"-srec", &engine_state::lc_format, LC_SREC},
    {"-f3", &engine_state::lc_format, LC_IHEX},
    {"-ihex", &engine_state::lc_format, LC_IHEX},
    {"-tmp", &engine_state::keep_temps, 1},
    {"-v", &engine_state::verbose, 1},
    {"-v0", &engine_state::verbose, 1},
    {"-v0", &engine_state::dry_run, 1},
    {"-wc++", &engine_state::cxx_warnings, 1},
    {"-err", &engine_state::error_files, 1},
    {"--remove_instantiation_flags", &engine_state::remove_inst_flags, 1},
    {"--list_object_files", &engine_state::list_object_files, 1},
    {"--list_object_files", &engine_state::force_prelink, 1},
    {"--prelink_local_only", &engine_state::prelink_local_only, 1},
    {"--prelink_copy_if_nonlocal", &engine_state::prelink_copy_if_nonlocal, 1},
    {"--preprocess", &engine_state::preprocess_mode, PP_ONLY},
    {"--dependencies", &engine_state::preprocess_mode, PP_ONLY | PP_MAKE_DEPS},
};

// Options of which only the first occurrence counts; for the pairs, the
// first occurrence of either option of the pair. The option also reaches the
// C++ front end when `to_cxx` is set, and is recorded for recompilation.
struct first_only_row {
    const char* name;
    setting seen;
    setting field;
    int value;
    bool to_cxx;
};

constexpr first_only_row kFirstOnly[] = {
    {"--auto_instantiation", &engine_state::auto_inst_seen, &engine_state::auto_instantiate, 1,
     true},
    {"--no_auto_instantiation", &engine_state::auto_inst_seen, &engine_state::auto_instantiate, 0,
     true},
    {"--one_instantiation_per_object", &engine_state::one_inst_seen,
     &engine_state::one_inst_per_obj, 1, false},
    {"--no_one_instantiation_per_object", &engine_state::one_inst_seen,
     &engine_state::one_inst_per_obj, 0, false},
    {"--exceptions", &engine_state::exceptions_seen, &engine_state::cxx_exceptions, 1, true},
    {"--no_exceptions", &engine_state::exceptions_seen, &engine_state::cxx_exceptions, 0, true},
    {"--instantiate", &engine_state::instantiate_given, &engine_state::instantiate_given, 1, true},
};

bool is(const option_entry* row, const char* name) {
    return std::strcmp(row->name, name) == 0;
}

// A text setting taken from its first occurrence only.
void take_once(dstring*& slot, const char* value) {
    if (!slot) slot = dstring_new(value);
}

void preprocess_only(const char* letters) {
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

// The options whose effect depends on their value; false for any other.
bool valued_option(const option_entry* row, const char* value) {
    if (is(row, "-E")) {
        preprocess_only(value);
    } else if (is(row, "-F")) {
        if (!*value) eng.lib_variant_s = 1;
    } else if (is(row, "-M")) {
        // "-M" alone asks for the map file; with a letter it names the model.
        if (*value) {
            take_once(eng.memory_model, value);
        } else {
            eng.make_map = 1;
        }
    } else if (is(row, "-l")) {
        add_tool_option(eng.lib_files, row, value);
    } else if (is(row, "-o") || is(row, "--output")) {
        take_once(eng.output_file, value);
    } else if (is(row, "--instantiation_dir")) {
        if (!eng.inst_dir_given) {
            dstring_free(eng.inst_dir);  // the default "Template.dir"
            eng.inst_dir = dstring_new(value);
            eng.inst_dir_given = 1;
        }
    } else if (is(row, "-j")) {
        set_jobs(row, value);
    } else if (is(row, "-trace")) {
        trace_set_file(value);
    } else if (is(row, "--instantiation_file")) {
        take_once(eng.inst_file, value);
    } else if (is(row, "--dependency_file")) {
        take_once(eng.dependency_file, value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void engine_option(const option_entry* row, const char* value) {
    if (valued_option(row, value)) return;
    for (const first_only_row& option : kFirstOnly) {
        if (!is(row, option.name)) continue;
        if (eng.*option.seen) return;
        eng.*option.seen = 1;
        eng.*option.field = option.value;
        if (option.to_cxx) add_tool_option(eng.cxx_opts, row, value);
        add_recompile_option(row, value);
        return;
    }
    for (const switch_row& option : kSwitches) {
        if (is(row, option.name)) eng.*option.field = option.value;
    }
}
