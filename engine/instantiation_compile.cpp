// Compiling a C++ source's instantiations, one object each, inside the
// instantiation directory, and keeping the instantiation file up to date.
#include <cstdlib>

#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline.h"
#include "engine/pipeline_internal.h"
#include "engine/pipeline_workdir.h"
#include "engine/shared_files.h"
#include "support/path.h"

namespace {

// The names gain the object of every instantiation; a failing compilation
// is the tools' to report and does not stop the build.
void compile_each(const strlist* instantiations, strlist* objects) {
    for (uint32_t i = 0; i < strlist_count(instantiations); ++i) {
        const char* name = name_text(static_cast<const dstring*>(strlist_get(instantiations, i)));
        dstring* ic = derive_name(name, eng.ext_ic, 0);
        compile_chain_unnamed(TOOL_CC, ic, eng.ic_opts);
        dstring_free(ic);
        if (objects != nullptr) {
            dstring* object_file = derive_name(name, eng.ext_obj, 1);
            strlist_add(objects, join_dir(name_text(eng.inst_dir_path), name_text(object_file)));
            dstring_free(object_file);
        }
    }
}

}  // namespace

void inst_queue_intermediates(const strlist* instantiations, strlist* chain_temps) {
    if (eng.keep_temps) return;
    for (uint32_t i = 0; i < strlist_count(instantiations); ++i) {
        const char* name = name_text(static_cast<const dstring*>(strlist_get(instantiations, i)));
        dstring* ic = derive_name(name, eng.ext_ic, 0);
        // A relative name holds for the instantiation directory, where it
        // was compiled; the chain deletes it at its end, from wherever.
        char* reachable = path_join(name_text(eng.inst_dir_path), name_text(ic));
        if (reachable == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
        strlist_add(chain_temps, dstring_new(reachable));
        std::free(reachable);
        dstring_free(ic);
    }
}

void compile_instantiations(const strlist* instantiations) {
    strlist* objects = eng.inst_file != nullptr ? strlist_new(strlist_count(instantiations) + 1)
                                                : nullptr;
    if (strlist_count(instantiations) > 0) {
        // Compiled elsewhere, the objects would land among the user's files:
        // without the directory the instantiations are left to the
        // pre-linker.
        if (workdir_enter(eng.inst_dir_path) != 0) {
            msg_warning(MSG_INST_DIR_MISSING, name_text(eng.inst_dir_path));
        } else {
            compile_each(instantiations, objects);
            workdir_leave();
        }
    }
    // Rewritten even when nothing was added: the file exists after every
    // such build.
    if (objects != nullptr) inst_file_update(objects);
}
