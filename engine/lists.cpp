// The engine's file lists and tool option lists, made and released as one set.
#include "engine/lists.h"

#include "engine/engine.h"

namespace {

constexpr uint32_t INITIAL_ROOM = 10;

// Lists of dstrings owned by the engine.
strlist* engine_state::* const name_lists[] = {
    &engine_state::cxx_files,  &engine_state::c_files,        &engine_state::ic_files,
    &engine_state::pcp_files,  &engine_state::asm_files,      &engine_state::obj_files,
    &engine_state::lib_files,  &engine_state::out_files,      &engine_state::abs_files,
    &engine_state::input_files,
    &engine_state::temp_files, &engine_state::asm_opts,       &engine_state::c_opts,
    &engine_state::ic_opts,    &engine_state::cxx_opts,       &engine_state::lc_opts,
    &engine_state::link_opts,  &engine_state::munch_opts,     &engine_state::prelink_opts,
    &engine_state::dump_opts,  &engine_state::recompile_opts, &engine_state::running_cmdfiles,
};

// Lists whose elements belong to someone else: the option rows are static,
// each chain's names belong to its compile chain.
strlist* engine_state::* const borrowing_lists[] = {
    &engine_state::option_list,
    &engine_state::active_chains,
};

}  // namespace

void engine_create_lists() {
    for (strlist* engine_state::*list : name_lists) eng.*list = strlist_new(INITIAL_ROOM);
    eng.active_chains = strlist_new(INITIAL_ROOM);
}

void engine_release_lists() {
    for (strlist* engine_state::*list : name_lists) {
        if (eng.*list != nullptr) strlist_destroy(eng.*list, strlist_release_dstring);
        eng.*list = nullptr;
    }
    for (strlist* engine_state::*list : borrowing_lists) {
        if (eng.*list != nullptr) strlist_free(eng.*list);
        eng.*list = nullptr;
    }
}
