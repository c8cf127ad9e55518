// The target's standard libraries, asked for kind by kind.
#include "engine/engine.h"
#include "engine/pipeline.h"

namespace {

// The order of the questions: the C++ kinds first, then the C kinds.
const int cxx_kinds[] = {6, 1};
const int c_kinds[] = {2, 5, 3, 4};

void add_kind(int tool_type, int kind, strlist* list) {
    if (dstring* name = hooks.cc_lib_name_func(tool_type, kind)) strlist_add(list, name);
}

}  // namespace

void add_target_libs(int tool_type, int cxx, strlist* list) {
    if (list == nullptr) return;
    if (cxx) {
        for (int kind : cxx_kinds) add_kind(tool_type, kind, list);
    }
    for (int kind : c_kinds) add_kind(tool_type, kind, list);
}
