// compile_chain: one source through the front end, the C compiler and the
// assembler, as far as its kind and the stop options take it.
#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/names.h"
#include "engine/pipeline.h"
#include "engine/pipeline_internal.h"
#include "engine/pipeline_workdir.h"
#include "engine/tool.h"

namespace {

// The chain's files: each stage's output, and the files it deletes at its end.
struct chain {
    int tool_type;
    dstring* source;
    const strlist* options;
    dstring* aux;
    int per_file;
    strlist* temps;
};

// The name of a stage's product: the -o name when the run stops after this
// stage and has a single source, else the source's name with the stage's
// extension in the current directory.
dstring* stage_output(int stops_here, const dstring* source, const char* extension) {
    if (stops_here && eng.source_total == 1 && eng.output_file != nullptr) {
        return dstring_copy(eng.output_file);
    }
    return derive_name(name_text(source), extension, 1);
}

// The front end; the intermediate C comes back through *ic, the source's
// instantiation list (or null) through *instantiations.
int front_end(const chain& c, dstring** ic, strlist** instantiations) {
    *ic = stage_output(eng.stop_at_ic, c.source, eng.ext_ic);
    if (!eng.keep_temps && !eng.stop_at_ic) chain_add_temp(c.temps, *ic);
    int status = run_tool(TOOL_CXX, c.options, c.source, *ic, nullptr, c.per_file);
    int has_ti = status == 0 ? ti_after_front_end(c.source) : 0;
    *instantiations = ti_source_instantiations(c.source, has_ti);
    inst_queue_intermediates(*instantiations, c.temps);
    return status;
}

// The C compiler, on the source itself or on the front end's output.
int c_compiler(const chain& c, dstring* ic, dstring** assembly) {
    *assembly =
        eng.stop_at_src ? stage_output(1, c.source, eng.ext_src) : work_file(c.source, eng.ext_src);
    if (!eng.keep_temps && !eng.stop_at_src) chain_add_temp(c.temps, *assembly);
    return c.tool_type == TOOL_CXX
               ? run_tool(TOOL_CC, eng.ic_opts, ic, *assembly, nullptr, 0)
               : run_tool(TOOL_CC, c.options, c.source, *assembly, nullptr, c.per_file);
}

// The assembler, on the source itself or on the C compiler's output.
int assembler(const chain& c, dstring* assembly) {
    dstring* object = stage_output(eng.stop_at_obj, c.source, eng.ext_obj);
    int status = c.tool_type == TOOL_ASM
                     ? run_tool(TOOL_ASM, c.options, c.source, object, c.aux, c.per_file)
                     : run_tool(TOOL_ASM, eng.asm_opts, assembly, object, c.aux, 0);
    dstring_free(object);
    return status;
}

int run_stages(const chain& c) {
    int sum = 0;
    dstring* ic = nullptr;
    dstring* assembly = nullptr;
    strlist* instantiations = nullptr;
    bool go_on = true;
    if (c.tool_type == TOOL_CXX) {
        int status = front_end(c, &ic, &instantiations);
        sum += status;
        go_on = status == 0 && !eng.stop_at_ic;
    }
    if (go_on && c.tool_type != TOOL_ASM) {
        int status = c_compiler(c, ic, &assembly);
        sum += status;
        go_on = status == 0 && !eng.stop_at_src;
    }
    if (go_on) {
        int status = assembler(c, assembly);
        if (status == 0 && c.tool_type == TOOL_CXX && eng.one_inst_per_obj) {
            compile_instantiations(instantiations);
        }
        sum += status;
    }
    dstring_free(ic);
    dstring_free(assembly);
    if (instantiations != nullptr) strlist_destroy(instantiations, strlist_release_dstring);
    return sum;
}

}  // namespace

int compile_chain(int tool_type, dstring* source, const strlist* options, dstring* aux,
                  int per_file) {
    if (tool_type != TOOL_CXX && tool_type != TOOL_CC && tool_type != TOOL_ASM) return 0;

    chain c = {tool_type, source, options, aux, per_file, strlist_new(4)};
    // Known to the clean-up while the chain runs: a run cut short deletes
    // the chain's intermediate files too.
    strlist_add(eng.active_chains, c.temps);
    int sum = run_stages(c);
    strlist_remove(eng.active_chains, strlist_count(eng.active_chains) - 1);

    // A dry run made none of these files; a name derived in the current
    // directory may well be one of the user's.
    if (eng.dry_run) {
        strlist_destroy(c.temps, strlist_release_dstring);
    } else {
        delete_files(c.temps);
    }
    return sum;
}

dstring* chain_product(int tool_type, const dstring* source) {
    if (tool_type == TOOL_CXX && eng.stop_at_ic) return stage_output(1, source, eng.ext_ic);
    if (tool_type != TOOL_ASM && eng.stop_at_src) return stage_output(1, source, eng.ext_src);
    return stage_output(eng.stop_at_obj, source, eng.ext_obj);
}

int compile_chain_unnamed(int tool_type, dstring* source, const strlist* options) {
    dstring* output_file = eng.output_file;
    eng.output_file = nullptr;
    int status = compile_chain(tool_type, source, options, nullptr, 0);
    eng.output_file = output_file;
    return status;
}

// Queued before the tool that writes the file runs, so that a run cut short
// meanwhile deletes what the tool left.
void chain_add_temp(strlist* chain_temps, const dstring* name) {
    strlist_add(chain_temps, anchored_name(name));
}
