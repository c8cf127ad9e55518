// The locator, and the second pass over the sources that -al asks for.
#include "engine/engine.h"
#include "engine/names.h"
#include "engine/pipeline.h"
#include "engine/pipeline_internal.h"
#include "engine/tool.h"

namespace {

const char* const format_words[] = {"-f0", "-f1", "-f2", "-f3"};

// The file output names derive from: the -o name, else base_file.
const dstring* naming_file() {
    return eng.output_file != nullptr ? eng.output_file : eng.base_file;
}

}  // namespace

int locate_phase() {
    if (strlist_count(eng.out_files) == 0) return 0;

    strlist* args = strlist_new(10);
    list_add_copies(args, eng.lc_opts);
    if (eng.lc_format >= LC_TIOF && eng.lc_format <= LC_IHEX) {
        list_add_word(args, format_words[eng.lc_format]);
    }
    if (eng.make_map || eng.abs_list) list_add_word(args, "-M");
    if (eng.dsc_count == 0 && hooks.cc_lc_default_func != nullptr) hooks.cc_lc_default_func(args);
    list_add_copies(args, eng.out_files);

    dstring* output = eng.output_file != nullptr
                          ? dstring_copy(eng.output_file)
                          : derive_name(name_text(eng.base_file), eng.ext_lc_out, 1);
    strlist_add(eng.abs_files, dstring_copy(output));
    int status = run_tool(TOOL_LC, args, nullptr, output, nullptr, 0);
    dstring_free(output);
    strlist_destroy(args, strlist_release_dstring);
    return status;
}

int abs_list_pass() {
    // The locator wrote this map because it was given -M.
    dstring* map = derive_name(name_text(naming_file()), eng.ext_map, 1);
    compile_group(eng.cxx_files, TOOL_CXX, eng.cxx_opts, map, 1);
    compile_group(eng.ic_files, TOOL_CC, eng.ic_opts, map, 1);
    compile_group(eng.c_files, TOOL_CC, eng.c_opts, map, 1);
    compile_group(eng.asm_files, TOOL_ASM, eng.asm_opts, map, 1);
    int sum = chain_batch_run();
    dstring_free(map);
    return sum;
}
