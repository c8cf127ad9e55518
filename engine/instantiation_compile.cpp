// The intermediate C of a C++ source's instantiations, and the instantiation
// file that lists their objects across runs. The instantiations themselves
// compile as chains of their own (pipeline_chain.cpp).
#include <cstdlib>

#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline_internal.h"
#include "engine/shared_files.h"
#include "support/path.h"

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

void inst_record_objects(const strlist* compiled) {
    if (eng.inst_file == nullptr) return;
    strlist* objects = strlist_new(strlist_count(compiled) + 1);
    for (uint32_t i = 0; i < strlist_count(compiled); ++i) {
        const char* name = name_text(static_cast<const dstring*>(strlist_get(compiled, i)));
        dstring* object_file = derive_name(name, eng.ext_obj, 1);
        strlist_add(objects, join_dir(name_text(eng.inst_dir_path), name_text(object_file)));
        dstring_free(object_file);
    }
    // Rewritten even when nothing was added: the file exists after every
    // such build.
    inst_file_update(objects);
}
