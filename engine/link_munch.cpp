// The C++ munching between the incremental and the final link: the dump
// tool lists the linked file, the muncher writes C from that list, and the C
// is compiled into one more object for the final link.
//
// Every name made here is registered for deletion before a tool can write
// it: a step that fails, or a run cut short, leaves none of them behind.
#include "engine/engine.h"
#include "engine/link_internal.h"
#include "engine/names.h"
#include "engine/pipeline_internal.h"
#include "engine/tool.h"
#include "platform/platform.h"

namespace {

// The muncher's C file and, beside it in the current directory, the names
// that compiling it leads to.
struct munch_files {
    dstring* c_file;
    dstring* assembly;
    dstring* object;
};

// A name in the current directory derived from the muncher's C file, taken
// by creating it like a temporary name; null when the name is someone
// else's already (another build's, whose temporary directory differs, or a
// file of the user's that the clean-up would otherwise delete).
dstring* take_derived(const dstring* c_file, const char* extension) {
    dstring* name = derive_name(name_text(c_file), extension, 1);
    if (!eng.dry_run) {
        if (plat_reserve_name(name_text(name)) == 1) {
            dstring_free(name);
            return nullptr;
        }
        // Its registration may need memory that is not there.
        temp_not_registered(name_text(name));
    }
    register_temp(name);
    return name;
}

void give_up(dstring* name) {
    if (name == nullptr) return;
    release_temp(name);
    dstring_free(name);
}

// The three names, all taken; the C file moves on to the next temporary
// name while one of the derived names is taken.
munch_files take_munch_files() {
    for (;;) {
        munch_files files = {temp_file(eng.ext_c_src[0]), nullptr, nullptr};
        register_temp(files.c_file);
        files.assembly = take_derived(files.c_file, eng.ext_asm_src[0]);
        if (files.assembly != nullptr) files.object = take_derived(files.c_file, eng.ext_obj_in[0]);
        if (files.object != nullptr) return files;
        give_up(files.assembly);
        give_up(files.c_file);
    }
}

// The muncher's C file made into an object; on success the object joins
// the final link.
int munch_and_compile(dstring* dump, strlist* final_link) {
    munch_files files = take_munch_files();
    int status = run_tool(TOOL_MUNCH, eng.munch_opts, dump, files.c_file, nullptr, 0);
    if (status == 0) status = compile_chain_unnamed(TOOL_CC, files.c_file, eng.ic_opts);
    if (status == 0) strlist_add(final_link, dstring_copy(files.object));

    dstring_free(files.object);
    dstring_free(files.assembly);
    dstring_free(files.c_file);
    return status;
}

}  // namespace

int munch_phase(dstring* link_output, strlist* final_link) {
    dstring* dump = temp_file(eng.ext_dump);
    register_temp(dump);
    int status = run_tool(TOOL_DUMP, eng.dump_opts, link_output, dump, nullptr, 0);
    if (status == 0) status = munch_and_compile(dump, final_link);
    dstring_free(dump);
    return status;
}
