// The names of what a build makes: the groups of sources that compile and
// the located file.
#include "engine/products.h"

#include <cstddef>

#include "engine/names.h"

namespace {

const source_group source_groups[] = {
    {&engine_state::cxx_files, TOOL_CXX, &engine_state::cxx_opts},
    {&engine_state::ic_files, TOOL_CC, &engine_state::ic_opts},
    {&engine_state::c_files, TOOL_CC, &engine_state::c_opts},
    {&engine_state::asm_files, TOOL_ASM, &engine_state::asm_opts},
};

}  // namespace

std::span<const source_group> compiled_groups() {
    std::size_t count = eng.stop_at_ic ? 1 : eng.stop_at_src ? 3 : 4;
    return std::span<const source_group>(source_groups, count);
}

dstring* located_name() {
    if (eng.output_file != nullptr) return dstring_copy(eng.output_file);
    return derive_name(name_text(eng.base_file), eng.ext_lc_out, 1);
}
