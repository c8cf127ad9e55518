// M16C tool program names, target name and standard library names.
#include "engine/engine.h"
#include "target/m16c.h"

int m16c_fptrap = 0;

namespace {

const char* const prognames[TOOL_TYPE_COUNT] = {
    nullptr,  // 0: no tool type
    "tursk",  // 1: assembler
    "balk",   // 2: C compiler
    "fenk",   // 3: C++ front end
    "velk",   // 4: the control program
    "wirk",   // 5: locator
    "jorsk",  // 6: linker
    nullptr,  // 7
    "gamsk",  // 8: C++ muncher
    "hovsk",  // 9: C++ pre-linker
    "sarsk",  // 10: dump tool
    "velk",   // 11: the control program
};

// Library kinds 1 to 5: base name, then the memory model, then the suffix
// while its setting is on.
struct library_kind {
    const char* base;
    const char* suffix;
    const int* suffix_wanted;
};

const library_kind library_kinds[] = {
    {"cp", "x", &eng.cxx_exceptions},
    {"c", "s", &eng.lib_variant_s},
    {"fp", "t", &m16c_fptrap},
    {"rt", nullptr, nullptr},
    {"m", "s", &eng.lib_variant_s},
};

constexpr int LIBRARY_KIND_COUNT = sizeof library_kinds / sizeof library_kinds[0];

// The linker and the pre-linker take "-l" words; other tools a file name.
bool takes_l_option(int tool_type) { return tool_type == TOOL_LINK || tool_type == TOOL_PRELINK; }

}  // namespace

dstring* m16c_progname(int tool_type) {
    if (tool_type < 0 || tool_type >= TOOL_TYPE_COUNT || prognames[tool_type] == nullptr) return nullptr;
    return dstring_new(prognames[tool_type]);
}

dstring* m16c_target_name() { return dstring_new("m16c"); }

dstring* m16c_lib_name(int tool_type, int kind) {
    if (kind < 1 || kind > LIBRARY_KIND_COUNT) return nullptr;
    const library_kind& library = library_kinds[kind - 1];
    dstring* name = dstring_alloc(10);
    if (takes_l_option(tool_type)) dstring_add(name, "-l");
    dstring_add(name, library.base);
    dstring_add_ds(name, eng.memory_model);
    if (library.suffix != nullptr && *library.suffix_wanted) dstring_add(name, library.suffix);
    if (!takes_l_option(tool_type)) dstring_add(name, ".lib");
    return name;
}
