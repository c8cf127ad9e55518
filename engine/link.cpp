// link_phase: one linker output from the objects, libraries and linked
// files; for C++ builds an incremental link, munching, and a final link.
#include <cstdlib>

#include "engine/engine.h"
#include "engine/link_internal.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline.h"
#include "engine/pipeline_internal.h"
#include "engine/tool.h"
#include "support/path.h"

namespace {

void add_link_inputs(strlist* args) {
    list_add_copies(args, eng.link_opts);
    list_add_copies(args, eng.obj_files);
    list_add_copies(args, eng.lib_files);
    list_add_copies(args, eng.out_files);
}

// A word made of a prefix and a text.
void add_joined(strlist* args, const char* prefix, const char* text) {
    dstring* word = dstring_new(prefix);
    dstring_add(word, text);
    strlist_add(args, word);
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
    char* lib_root = program_dir(nullptr, nullptr, "../lib/");
    if (lib_root == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* word = dstring_new("-L");
    dstring_add(word, lib_root);
    dstring_add_ds(word, hooks.cc_lib_dir_func());
    strlist_add(first_link, word);
    std::free(lib_root);
}

}  // namespace

dstring* link_output_name() {
    if (!eng.stop_at_link) return work_file(eng.base_file, eng.ext_link_out);
    if (eng.output_file != nullptr) return dstring_copy(eng.output_file);
    return derive_name(name_text(eng.base_file), eng.ext_link_out, 1);
}

int link_phase() {
    if (eng.obj_count == 0 && eng.lib_count == 0) return 0;

    strlist* first_link = strlist_new(10);
    strlist* final_link = strlist_new(10);
    if (eng.std_libs && hooks.cc_link_undef_func != nullptr) {
        add_joined(first_link, "-u", name_text(hooks.cc_link_undef_func()));
    }
    add_link_inputs(first_link);
    add_link_inputs(final_link);
    if (eng.cxx_build) add_incremental_words(first_link);
    if (eng.std_libs) {
        add_target_libs(TOOL_LINK, eng.cxx_build, first_link);
        add_library_dir(first_link);
    }

    dstring* output = link_output_name();
    // Registered at once (a temporary name's file exists from its making
    // on), so that a failing link or a run cut short deletes it too.
    if (!eng.keep_temps && !eng.stop_at_link) register_temp(output);
    if (!eng.stop_at_link) strlist_add(eng.out_files, dstring_copy(output));
    int result = run_tool(TOOL_LINK, first_link, nullptr, output, nullptr, 0);

    if (result == 0 && eng.cxx_build) result += munch_phase(output, final_link);
    if (result == 0 && eng.cxx_build) {
        if (eng.std_libs) add_target_libs(TOOL_LINK, 1, final_link);
        result += run_tool(TOOL_LINK, final_link, nullptr, output, nullptr, 0);
    }

    strlist_destroy(first_link, strlist_release_dstring);
    strlist_destroy(final_link, strlist_release_dstring);
    dstring_free(output);
    return result;
}
