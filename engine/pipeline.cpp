// run_phases: which tools run, for which files, in which order.
//
// The sources compile group by group (C++, intermediate C, C, assembly) as
// compile chains that run side by side; the objects then go through the
// pre-linker of a C++ build, the link and the locator. Under -E the sources
// are only preprocessed.
#include "engine/pipeline.h"

#include "engine/classify.h"
#include "engine/dependencies.h"
#include "engine/engine.h"
#include "engine/exit_status.h"
#include "engine/instantiation.h"
#include "engine/link.h"
#include "engine/locator_formats.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/output_guard.h"
#include "engine/pipeline_schedule.h"
#include "engine/products.h"
#include "engine/tool.h"
#include "engine/tool_kinds.h"
#include "engine/trace.h"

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

// ---- the compile chains --------------------------------------------------------

// Every source, group by group, as far as the stop options allow; the
// chains of all groups run side by side. aux is the map file of the -al
// pass, else null.
int compile_groups(dstring* aux) {
    for (const source_group& g : compiled_groups()) {
        compile_group(eng.*g.sources, g.tool_type, eng.*g.options, aux, 1);
    }
    return chain_batch_run();
}

// The user's sources of one group, one after another, when a dependency
// file is asked for: every source that compiled adds its rule, in the
// order of the sources.
int compile_user_group(const strlist* sources, int tool_type, const strlist* options) {
    int sum = STATUS_SUCCESS;
    for (uint32_t i = 0; i < strlist_count(sources); ++i) {
        auto source = static_cast<dstring*>(strlist_get(sources, i));
        int status = compile_chain(tool_type, source, options, nullptr, 1);
        if (status == STATUS_SUCCESS) status = dependencies_of(tool_type, source, options);
        sum += status;
    }
    return sum;
}

int compile_sources() {
    if (eng.dependency_file == nullptr) return compile_groups(nullptr);
    int sum = STATUS_SUCCESS;
    for (const source_group& g : compiled_groups()) {
        sum += compile_user_group(eng.*g.sources, g.tool_type, eng.*g.options);
    }
    return sum;
}

// ---- -E: preprocessing only ----------------------------------------------------

// C++ and C sources are only preprocessed, each into a file beside the
// current directory's other products. The tool's own list receives the word
// of the -E variant first.
int preprocess_group(const strlist* sources, int tool_type) {
    const tool_kind& kind = *tool_kind_of(tool_type);
    const bool make_deps = (eng.preprocess_mode & PP_MAKE_DEPS) != 0;
    dstring* word = dstring_new(make_deps ? kind.make_dependencies_word : kind.preprocess_word);
    if (kind.takes_lines_letter && (eng.preprocess_mode & PP_LINES) != 0) {
        dstring_add_char(word, 'l');
    }
    strlist* options = eng.*kind.options;
    strlist_add(options, word);

    int sum = STATUS_SUCCESS;
    for (uint32_t i = 0; i < strlist_count(sources); ++i) {
        auto source = static_cast<dstring*>(strlist_get(sources, i));
        dstring* output = derive_name(name_text(source), eng.ext_pp_out, 1);
        sum += run_tool(tool_type, options, source, output, nullptr, 1);
        dstring_free(output);
    }
    return sum;
}

int preprocess_phase() {
    int sum = preprocess_group(eng.cxx_files, TOOL_CXX);
    sum += preprocess_group(eng.c_files, TOOL_CC);
    return sum;
}

// ---- after the link ------------------------------------------------------------

// The file output names derive from: the -o name, else base_file.
const dstring* naming_file() {
    return eng.output_file != nullptr ? eng.output_file : eng.base_file;
}

int locate_phase() {
    if (strlist_count(eng.out_files) == 0) return STATUS_SUCCESS;

    strlist* args = strlist_new(10);
    list_add_copies(args, eng.lc_opts);
    if (const locator_format* format = locator_format_chosen(eng.lc_format)) {
        list_add_word(args, format->locator_word);
    }
    if (eng.make_map || eng.abs_list) list_add_word(args, "-M");
    if (eng.dsc_count == 0 && hooks.cc_lc_default_func != nullptr) hooks.cc_lc_default_func(args);
    list_add_copies(args, eng.out_files);

    dstring* output = located_name();
    strlist_add(eng.abs_files, dstring_copy(output));
    int status = run_tool(TOOL_LC, args, nullptr, output, nullptr, 0);
    dstring_free(output);
    strlist_destroy(args, strlist_release_dstring);
    return status;
}

// -al: every source compiles a second time, given the locator's map (no
// stop option holds by now: every group compiles).
int abs_list_pass() {
    // The locator wrote this map because it was given -M.
    dstring* map = derive_name(name_text(naming_file()), eng.ext_map, 1);
    int sum = compile_groups(map);
    dstring_free(map);
    return sum;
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
    // Only now is the trace file known to be none of the inputs.
    trace_open();
    eng.cxx_build = does_cxx_work() ? 1 : 0;
    inst_prepare();
    list_add_word(eng.munch_opts, "-i3");
    if (eng.preprocess_mode != 0) return preprocess_phase();
    if (eng.cxx_build && eng.one_inst_per_obj) inst_dir_setup();

    int sum = compile_sources();
    write_dependency_file();
    if (eng.stop_at_ic || eng.stop_at_src) return sum;
    // With -c and -cp together the objects go on to the pre-linker.
    if (sum != STATUS_SUCCESS || (eng.stop_at_obj && !eng.force_prelink)) return sum;

    if (prelinker_wanted()) {
        int status = prelink_phase();
        if (status != STATUS_SUCCESS) return status;
        read_object_list();
    }
    int status = link_phase();
    if (status != STATUS_SUCCESS || eng.stop_at_link) return status;
    status = locate_phase();
    if (status == STATUS_SUCCESS && eng.abs_list) status += abs_list_pass();
    return status;
}
