// The process-wide engine state record, its lists, its one reset, and the
// hook registry the target fills.
#include "engine/engine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/tool_kinds.h"
#include "startup/argfile.h"
#include "support/path.h"

engine_state eng;

// ---- the engine's lists ------------------------------------------------------------
// The file lists and tool option lists are made and released as one set.

namespace {

constexpr uint32_t INITIAL_ROOM = 10;

using list_member = strlist* engine_state::*;

// Lists of dstrings owned by the engine: the file lists, the tool option
// lists of every tool kind, and the others.
constexpr list_member file_lists[] = {
    &engine_state::cxx_files,   &engine_state::c_files,    &engine_state::ic_files,
    &engine_state::pcp_files,   &engine_state::asm_files,  &engine_state::obj_files,
    &engine_state::lib_files,   &engine_state::out_files,  &engine_state::abs_files,
    &engine_state::input_files, &engine_state::temp_files,
};
constexpr list_member other_lists[] = {
    &engine_state::recompile_opts,     &engine_state::running_cmdfiles,
    &engine_state::deletions_due,      &engine_state::dependency_headers,
    &engine_state::dependency_unnamed,
};

constexpr std::size_t NAME_LIST_COUNT =
    std::size(file_lists) + TOOL_LIST_COUNT + std::size(other_lists);

constexpr std::array<list_member, NAME_LIST_COUNT> all_name_lists() {
    std::array<list_member, NAME_LIST_COUNT> lists = {};
    std::size_t at = 0;
    for (list_member list : file_lists) lists[at++] = list;
    for (const tool_kind& kind : tool_kinds) {
        for_each_list(kind, [&](list_member list) { lists[at++] = list; });
    }
    for (list_member list : other_lists) lists[at++] = list;
    return lists;
}

constexpr std::array<list_member, NAME_LIST_COUNT> name_lists = all_name_lists();

// Lists whose elements belong to someone else: each chain's names belong to
// its compile chain.
strlist* engine_state::*const borrowing_lists[] = {
    &engine_state::active_chains,
};

// The texts the record owns: settings, derived names and the command
// files' buffer.
dstring* engine_state::*const owned_names[] = {
    &engine_state::memory_model,     &engine_state::output_file,
    &engine_state::base_file,        &engine_state::inst_dir,
    &engine_state::inst_dir_path,    &engine_state::inst_file,
    &engine_state::dependency_file,  &engine_state::dependency_rules,
    &engine_state::olf_file,         &engine_state::tmp_ti_file,
    &engine_state::object_elsewhere, &engine_state::object_elsewhere_dir,
    &engine_state::cmdfile_text,
};

}  // namespace

void engine_create_lists() {
    for (strlist* engine_state::*list : name_lists) eng.*list = strlist_new(INITIAL_ROOM);
    eng.active_chains = strlist_new(INITIAL_ROOM);
}

namespace {

// Whether the name stands in the lists before the given place (list, index).
bool listed_before(std::size_t list, uint32_t index, const void* name) {
    for (std::size_t l = 0; l <= list; ++l) {
        const strlist* names = eng.*name_lists[l];
        uint32_t end = l == list ? index : strlist_count(names);
        for (uint32_t i = 0; i < end; ++i) {
            if (strlist_get(names, i) == name) return true;
        }
    }
    return false;
}

// Frees every name of the lists once: an option's word may stand in several
// tool lists (option_word).
void release_names() {
    std::size_t total = 0;
    for (strlist* engine_state::*list : name_lists) total += strlist_count(eng.*list);
    // Straight from the heap: a failure here must not end the run again.
    if (auto** names = static_cast<void**>(std::malloc(total * sizeof(void*) + 1))) {
        std::size_t at = 0;
        for (strlist* engine_state::*list : name_lists) {
            for (uint32_t i = 0; i < strlist_count(eng.*list); ++i)
                names[at++] = strlist_get(eng.*list, i);
        }
        std::sort(names, names + total);
        void** end = std::unique(names, names + total);
        for (void** name = names; name != end; ++name) dstring_free(static_cast<dstring*>(*name));
        std::free(names);
        return;
    }
    // Out of memory, at the end of a run that ran out of it: each name is
    // looked for among those before it instead.
    for (std::size_t l = 0; l < std::size(name_lists); ++l) {
        for (uint32_t i = 0; i < strlist_count(eng.*name_lists[l]); ++i) {
            void* name = strlist_get(eng.*name_lists[l], i);
            if (!listed_before(l, i, name)) dstring_free(static_cast<dstring*>(name));
        }
    }
}

}  // namespace

void engine_release_lists() {
    release_names();
    for (strlist* engine_state::*list : name_lists) {
        if (eng.*list != nullptr) strlist_free(eng.*list);
        eng.*list = nullptr;
    }
    for (strlist* engine_state::*list : borrowing_lists) {
        if (eng.*list != nullptr) strlist_free(eng.*list);
        eng.*list = nullptr;
    }
}

void list_add_word(strlist* list, const char* word) {
    strlist_add(list, dstring_new(word));
}

void list_add_joined(strlist* list, const char* prefix, const char* text) {
    // Room for both at once: the word is not grown on the way.
    dstring* word = dstring_alloc(static_cast<int>(std::strlen(prefix) + std::strlen(text) + 1));
    dstring_add(word, prefix);
    dstring_add(word, text);
    strlist_add(list, word);
}

// ---- the reset -------------------------------------------------------------------

void engine_reset() {
    if (eng.arguments.owns_vector)
        argfile_free_argv(eng.arguments.vector_count, eng.arguments.vector);
    engine_release_lists();
    for (dstring* engine_state::*name : owned_names) dstring_free(eng.*name);
    for (dstring* progname : eng.tool_progname) dstring_free(progname);
    for (dstring* path : eng.tool_paths) dstring_free(path);
    std::free(eng.home_dir);
    eng = engine_state{};
    // The path module keeps the current directory of the run and the
    // program's directory; a new run finds both afresh.
    path_reset();
}

// ---- the hook registry: each slot is filled only through its set_ operation ------

engine_hooks hooks;

void set_cc_progname_func(cc_progname_fn f) {
    hooks.cc_progname_func = f;
}
void set_cc_lib_name_func(cc_lib_name_fn f) {
    hooks.cc_lib_name_func = f;
}
void set_cc_args_start_func(cc_args_fn f) {
    hooks.cc_args_start_func = f;
}
void set_cc_args_done_func(cc_args_fn f) {
    hooks.cc_args_done_func = f;
}
void set_cc_control_func(cc_control_fn f) {
    hooks.cc_control_func = f;
}
void set_cc_input_file_func(cc_input_file_fn f) {
    hooks.cc_input_file_func = f;
}
void set_cc_option_func(cc_option_fn f) {
    hooks.cc_option_func = f;
}
void set_cc_option_tables(const option_entry* first, const option_entry* second) {
    hooks.cc_option_table = first;
    hooks.cc_option_table2 = second;
}
void set_cc_target_name_func(cc_target_name_fn f) {
    hooks.cc_target_name_func = f;
}
void set_cc_lib_dir_func(cc_kept_text_fn f) {
    hooks.cc_lib_dir_func = f;
}
void set_cc_link_undef_func(cc_kept_text_fn f) {
    hooks.cc_link_undef_func = f;
}
void set_cc_incr_link_func(cc_incr_link_fn f) {
    hooks.cc_incr_link_func = f;
}
void set_cc_lc_default_func(cc_lc_default_fn f) {
    hooks.cc_lc_default_func = f;
}
void set_cc_cmdline_func(cc_cmdline_fn f) {
    hooks.cc_cmdline_func = f;
}
void set_cc_input_args_func(cc_input_args_fn f) {
    hooks.cc_input_args_func = f;
}
void set_cc_cmdfile_opt_func(cc_cmdfile_opt_fn f) {
    hooks.cc_cmdfile_opt_func = f;
}
void set_cc_cmdfile_write_func(cc_cmdfile_write_fn f) {
    hooks.cc_cmdfile_write_func = f;
}
void set_cc_tool_done_func(cc_tool_done_fn f) {
    hooks.cc_tool_done_func = f;
}
void set_cc_init_func(cc_init_fn f) {
    hooks.cc_init_func = f;
}
void set_cc_usage_func(cc_usage_fn f) {
    hooks.cc_usage_func = f;
}
