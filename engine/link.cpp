// link_phase: one linker output from the objects, libraries and linked
// files; for C++ builds an incremental link, munching, and a final link.
//
// The munching between the incremental and the final link: the dump tool
// lists the linked file, the muncher writes C from that list, and the C is
// compiled into one more object for the final link. Every name made there
// is registered for deletion before a tool can write it: a step that fails,
// or a run cut short, leaves none of them behind.
#include "engine/link.h"

#include "engine/engine.h"
#include "engine/exit_status.h"
#include "engine/names.h"
#include "engine/pipeline_schedule.h"
#include "engine/tool.h"
#include "support/path.h"

// ---- munching ------------------------------------------------------------------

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
    return temp_take({.name = derive_name(name_text(c_file), extension, 1)}).name;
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
        munch_files files = {temp_take({.extension = eng.ext_c_src[0]}).name, nullptr, nullptr};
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
    if (status == STATUS_SUCCESS) {
        status = compile_chain_unnamed(TOOL_CC, files.c_file, eng.ic_opts);
    }
    if (status == STATUS_SUCCESS) strlist_add(final_link, dstring_copy(files.object));

    dstring_free(files.object);
    dstring_free(files.assembly);
    dstring_free(files.c_file);
    return status;
}

// Dump of the incrementally linked file, the muncher, and the compilation of
// the muncher's C file; on success the object goes onto the final-link list.
// Returns the status of the last step run.
int munch_phase(dstring* link_output, strlist* final_link) {
    dstring* dump = temp_take({.extension = eng.ext_dump}).name;
    int status = run_tool(TOOL_DUMP, eng.dump_opts, link_output, dump, nullptr, 0);
    if (status == STATUS_SUCCESS) status = munch_and_compile(dump, final_link);
    dstring_free(dump);
    return status;
}

}  // namespace

// ---- the link ------------------------------------------------------------------

namespace {

void add_link_inputs(strlist* args) {
    list_add_copies(args, eng.link_opts);
    list_add_copies(args, eng.obj_files);
    list_add_copies(args, eng.lib_files);
    list_add_copies(args, eng.out_files);
}

void add_incremental_words(strlist* first_link) {
    if (hooks.cc_incr_link_func != nullptr) {
        hooks.cc_incr_link_func(TOOL_LINK, first_link);
        return;
    }
    list_add_word(first_link, "-r");
    if (!eng.cxx_warnings) list_add_word(first_link, "-w0");
}

// The target's library directory lies in "../lib/" beside the control
// program's own directory.
void add_library_dir(strlist* first_link) {
    if (hooks.cc_lib_dir_func == nullptr) return;
    dstring* directory = name_from_path(program_dir(nullptr, nullptr, "../lib/"));
    dstring_add_ds(directory, hooks.cc_lib_dir_func());
    list_add_joined(first_link, "-L", name_text(directory));
    dstring_free(directory);
}

}  // namespace

dstring* link_output_name() {
    if (!eng.stop_at_link) return work_file(eng.base_file, eng.ext_link_out);
    if (eng.output_file != nullptr) return dstring_copy(eng.output_file);
    return derive_name(name_text(eng.base_file), eng.ext_link_out, 1);
}

bool link_has_inputs() {
    return eng.obj_count != 0 || eng.lib_count != 0;
}

int link_phase() {
    if (!link_has_inputs()) return STATUS_SUCCESS;

    strlist* first_link = strlist_new(10);
    strlist* final_link = strlist_new(10);
    if (eng.std_libs && hooks.cc_link_undef_func != nullptr) {
        list_add_joined(first_link, "-u", name_text(hooks.cc_link_undef_func()));
    }
    add_link_inputs(first_link);
    add_link_inputs(final_link);
    if (eng.cxx_build) add_incremental_words(first_link);
    if (eng.std_libs) {
        add_target_libs(TOOL_LINK, eng.cxx_build, first_link);
        add_library_dir(first_link);
    }

    // A temporary name is registered as it is taken, so that a failing link
    // or a run cut short deletes the file too.
    dstring* output = link_output_name();
    if (!eng.stop_at_link) strlist_add(eng.out_files, dstring_copy(output));
    int result = run_tool(TOOL_LINK, first_link, nullptr, output, nullptr, 0);

    if (result == STATUS_SUCCESS && eng.cxx_build) result += munch_phase(output, final_link);
    if (result == STATUS_SUCCESS && eng.cxx_build) {
        if (eng.std_libs) add_target_libs(TOOL_LINK, 1, final_link);
        result += run_tool(TOOL_LINK, final_link, nullptr, output, nullptr, 0);
    }

    strlist_destroy(first_link, strlist_release_dstring);
    strlist_destroy(final_link, strlist_release_dstring);
    dstring_free(output);
    return result;
}
