// The process-wide engine state record and its one reset.
#include <cstdlib>

#include "engine/engine.h"
#include "engine/lists.h"

engine_state eng;

namespace {

// The text settings and derived names the record owns.
dstring* engine_state::*const owned_names[] = {
    &engine_state::memory_model,  &engine_state::output_file,     &engine_state::base_file,
    &engine_state::inst_dir,      &engine_state::inst_dir_path,   &engine_state::inst_file,
    &engine_state::dependency_file, &engine_state::dependency_rules, &engine_state::olf_file,
    &engine_state::tmp_ti_file,
};

}  // namespace

void engine_reset() {
    engine_release_lists();
    for (dstring* engine_state::*name : owned_names) dstring_free(eng.*name);
    for (dstring* progname : eng.tool_progname) dstring_free(progname);
    std::free(eng.home_dir);
    eng = engine_state{};
}
