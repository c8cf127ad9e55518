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

namespace {

// The muncher's C file made into an object; on success the object joins
// the final link.
int munch_and_compile(dstring* dump, strlist* final_link) {
    dstring* munched = temp_file(eng.ext_c_src[0]);
    // The names that compiling the C file leads to, in the current directory.
    dstring* assembly = derive_name(name_text(munched), eng.ext_asm_src[0], 1);
    dstring* object = derive_name(name_text(munched), eng.ext_obj_in[0], 1);
    register_temp(munched);
    register_temp(assembly);
    register_temp(object);

    int status = run_tool(TOOL_MUNCH, eng.munch_opts, dump, munched, nullptr, 0);
    if (status == 0) status = compile_chain_unnamed(TOOL_CC, munched, eng.ic_opts);
    if (status == 0) strlist_add(final_link, dstring_copy(object));

    dstring_free(object);
    dstring_free(assembly);
    dstring_free(munched);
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
