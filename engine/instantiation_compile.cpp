// Compiling a C++ source's instantiations, one object each, inside the
// instantiation directory, and keeping the instantiation file up to date.
#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline.h"
#include "engine/pipeline_internal.h"
#include "engine/pipeline_workdir.h"

namespace {

// The set gains the object of every instantiation; a failing compilation
// is the tools' to report and does not stop the build.
avl_node* compile_each(const strlist* instantiations, avl_node* set) {
    for (uint32_t i = 0; i < strlist_count(instantiations); ++i) {
        const char* name = name_text(static_cast<const dstring*>(strlist_get(instantiations, i)));
        dstring* ic = derive_name(name, eng.ext_ic, 0);
        compile_chain_unnamed(TOOL_CC, ic, eng.ic_opts);
        dstring_free(ic);
        if (eng.inst_file != nullptr) {
            dstring* object_file = derive_name(name, eng.ext_obj, 1);
            set = inst_set_add(set, join_dir(name_text(eng.inst_dir_path), name_text(object_file)));
            dstring_free(object_file);
        }
    }
    return set;
}

}  // namespace

void inst_queue_intermediates(const strlist* instantiations, strlist* chain_temps) {
    if (eng.keep_temps) return;
    for (uint32_t i = 0; i < strlist_count(instantiations); ++i) {
        const char* name = name_text(static_cast<const dstring*>(strlist_get(instantiations, i)));
        dstring* ic = derive_name(name, eng.ext_ic, 0);
        // Resolved as written against the directory the run started in,
        // where the chain deletes it at its end.
        strlist_add(chain_temps, absolute_name(name_text(ic)));
        dstring_free(ic);
    }
}

void compile_instantiations(const strlist* instantiations) {
    avl_node* set = eng.inst_file != nullptr ? inst_set_read(eng.inst_file) : nullptr;
    if (strlist_count(instantiations) > 0) {
        // Compiled elsewhere, the objects would land among the user's files:
        // without the directory the instantiations are left to the
        // pre-linker.
        if (workdir_enter(eng.inst_dir_path) != 0) {
            msg_warning(MSG_INST_DIR_MISSING, name_text(eng.inst_dir_path));
        } else {
            set = compile_each(instantiations, set);
            workdir_leave();
        }
    }
    if (eng.inst_file != nullptr) {
        inst_set_write(eng.inst_file, set);
        inst_set_free(set);
    }
}
