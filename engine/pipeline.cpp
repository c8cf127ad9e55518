// run_phases: which tools run, for which files, in which order.
#include "engine/pipeline.h"

#include "engine/dependencies.h"
#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/messages.h"
#include "engine/output_guard.h"
#include "engine/pipeline_internal.h"

namespace {

void count_inputs() {
    eng.source_total = static_cast<int>(strlist_count(eng.cxx_files) + strlist_count(eng.ic_files) +
                                        strlist_count(eng.c_files) + strlist_count(eng.asm_files));
    eng.obj_count = strlist_count(eng.obj_files);
    eng.lib_count = strlist_count(eng.lib_files);
}

// One -o name cannot name the products of several sources; they keep the
// names derived from their sources (base_file stays).
void drop_shared_output_name() {
    bool stops_at_a_source_product = eng.stop_at_obj || eng.stop_at_ic || eng.stop_at_src;
    if (!stops_at_a_source_product || eng.source_total <= 1 || eng.output_file == nullptr) return;
    msg_warning(MSG_OUTPUT_IGNORED);
    dstring_free(eng.output_file);
    eng.output_file = nullptr;
}

int does_cxx_work() {
    return strlist_count(eng.cxx_files) > 0 || strlist_count(eng.ic_files) > 0 ||
           eng.ti_count != 0 || eng.force_cxx || eng.force_prelink || eng.force_munch;
}

// The user's sources of one group, one after another, when a dependency
// file is asked for: every source that compiled adds its rule, in the
// order of the sources.
int compile_user_group(const strlist* sources, int tool_type, const strlist* options) {
    int sum = 0;
    for (uint32_t i = 0; i < strlist_count(sources); ++i) {
        auto source = static_cast<dstring*>(strlist_get(sources, i));
        int status = compile_chain(tool_type, source, options, nullptr, 1);
        if (status == 0) status = dependencies_of(tool_type, source, options);
        sum += status;
    }
    return sum;
}

// Every source, group by group, as far as the stop options allow; the
// chains of all groups run side by side.
int compile_sources() {
    if (eng.dependency_file != nullptr) {
        int sum = compile_user_group(eng.cxx_files, TOOL_CXX, eng.cxx_opts);
        if (eng.stop_at_ic) return sum;
        sum += compile_user_group(eng.ic_files, TOOL_CC, eng.ic_opts);
        sum += compile_user_group(eng.c_files, TOOL_CC, eng.c_opts);
        if (eng.stop_at_src) return sum;
        sum += compile_user_group(eng.asm_files, TOOL_ASM, eng.asm_opts);
        return sum;
    }
    compile_group(eng.cxx_files, TOOL_CXX, eng.cxx_opts, nullptr, 1);
    if (!eng.stop_at_ic) {
        compile_group(eng.ic_files, TOOL_CC, eng.ic_opts, nullptr, 1);
        compile_group(eng.c_files, TOOL_CC, eng.c_opts, nullptr, 1);
        if (!eng.stop_at_src) compile_group(eng.asm_files, TOOL_ASM, eng.asm_opts, nullptr, 1);
    }
    return chain_batch_run();
}

bool prelinker_wanted() {
    bool auto_instantiation = eng.cxx_build && eng.auto_instantiate;
    return eng.force_prelink || (auto_instantiation && eng.ti_count != 0);
}

}  // namespace

int run_phases() {
    count_inputs();
    drop_shared_output_name();
    refuse_overwriting_inputs();
    eng.cxx_build = does_cxx_work() ? 1 : 0;
    inst_prepare();
    list_add_word(eng.munch_opts, "-i3");
    if (eng.preprocess_mode != 0) return preprocess_phase();
    if (eng.cxx_build && eng.one_inst_per_obj) inst_dir_setup();

    int sum = compile_sources();
    write_dependency_file();
    if (eng.stop_at_ic || eng.stop_at_src) return sum;
    // With -c and -cp together the objects go on to the pre-linker.
    if (sum != 0 || (eng.stop_at_obj && !eng.force_prelink)) return sum;

    if (prelinker_wanted()) {
        int status = prelink_phase();
        if (status != 0) return status;
        read_object_list();
    }
    int status = link_phase();
    if (status != 0 || eng.stop_at_link) return status;
    status = locate_phase();
    if (status == 0 && eng.abs_list) status += abs_list_pass();
    return status;
}
