// The -E variant of the pipeline: C++ and C sources are only preprocessed,
// each into a file beside the current directory's other products.
#include "engine/engine.h"
#include "engine/names.h"
#include "engine/pipeline.h"
#include "engine/pipeline_internal.h"
#include "engine/tool.h"

namespace {

int preprocess_group(const strlist* sources, int tool_type, const strlist* options) {
    int sum = 0;
    for (uint32_t i = 0; i < strlist_count(sources); ++i) {
        auto source = static_cast<dstring*>(strlist_get(sources, i));
        dstring* output = derive_name(name_text(source), eng.ext_pp_out, 1);
        sum += run_tool(tool_type, options, source, output, nullptr, 1);
        dstring_free(output);
    }
    return sum;
}

}  // namespace

int preprocess_phase() {
    bool make_deps = (eng.preprocess_mode & PP_MAKE_DEPS) != 0;
    list_add_word(eng.cxx_opts, make_deps ? "-M" : "-E");
    int sum = preprocess_group(eng.cxx_files, TOOL_CXX, eng.cxx_opts);

    dstring* word = dstring_new("-E");
    if (make_deps) dstring_add_char(word, 'm');
    if ((eng.preprocess_mode & PP_LINES) != 0) dstring_add_char(word, 'l');
    strlist_add(eng.c_opts, word);
    sum += preprocess_group(eng.c_files, TOOL_CC, eng.c_opts);
    return sum;
}
