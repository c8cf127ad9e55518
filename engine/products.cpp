// The names of what a build makes: the groups of sources that compile, the
// products of a compile chain and the located file.
#include "engine/products.h"

#include <cstddef>

#include "engine/engine.h"
#include "engine/names.h"

namespace {

// Works out which source groups a run compiles and what the resulting files are called, from the
// stop flags and the -o name in eng. Stage names go through product_name, which falls back to
// named_after; chain_product gives the one file a chain ends in, chain_named_files also those
// written on the way. Both test the stop flags in the same order, so they agree on the last file.
const source_group source_groups[] = {
    {&engine_state::cxx_files, TOOL_CXX, &engine_state::cxx_opts},
    {&engine_state::ic_files, TOOL_CC, &engine_state::ic_opts},
    {&engine_state::c_files, TOOL_CC, &engine_state::c_opts},
    {&engine_state::asm_files, TOOL_ASM, &engine_state::asm_opts},
};

}  // namespace

std::span<const source_group> compiled_groups() {
    // The count selects a prefix, so row order matters: 1 keeps the C++ row, 3 drops only the
    // assembly row. With both flags set, stop_at_ic wins.
    std::size_t count = eng.stop_at_ic ? 1 : eng.stop_at_src ? 3 : 4;
    return std::span<const source_group>(source_groups, count);
}

dstring* located_name() {
    if (eng.output_file != nullptr) return dstring_copy(eng.output_file);
    return derive_name(name_text(eng.base_file), eng.ext_lc_out, 1);
}

dstring* named_after(bool unnamed, const dstring* source, const char* extension) {
    if (unnamed) return derive_name(name_text(source), extension, 1);
    return source_file_name(name_text(source), extension);
}

dstring* product_name(bool unnamed, int stops_here, const dstring* source, const char* extension) {
    // With two sources, both products would otherwise get the same -o name.
    if (stops_here && eng.source_total == 1 && eng.output_file != nullptr && !unnamed) {
        return dstring_copy(eng.output_file);
    }
    return named_after(unnamed, source, extension);
}

dstring* chain_product(int tool_type, const dstring* source) {
    if (tool_type == TOOL_CXX && eng.stop_at_ic) return product_name(false, 1, source, eng.ext_ic);
    if (tool_type != TOOL_ASM && eng.stop_at_src)
        return product_name(false, 1, source, eng.ext_src);
    return product_name(false, eng.stop_at_obj, source, eng.ext_obj);
}

void chain_named_files(int tool_type, const dstring* source, strlist* names) {
    if (tool_type == TOOL_CXX) {
        // Unless the run stops here, the flag is 0 and the name follows the source even under -o.
        strlist_add(names, product_name(false, eng.stop_at_ic, source, eng.ext_ic));
        if (eng.stop_at_ic) return;
    }
    if (tool_type != TOOL_ASM) {
        if (eng.stop_at_src) {
            strlist_add(names, product_name(false, 1, source, eng.ext_src));
            return;
        }
        // A work file, named after the source under -tmp.
        if (eng.keep_temps) strlist_add(names, named_after(false, source, eng.ext_src));
    }
    strlist_add(names, product_name(false, eng.stop_at_obj, source, eng.ext_obj));
}
