// Whether the run does C++ work, as far as the warnings of the C compiler and
// the assembler are concerned. Decided at the first call, which comes after
// classification, and kept for the rest of the run.
#include "engine/classify.h"
#include "engine/engine.h"

namespace {

int decide_cxx_mode() {
    if (eng.stop_at_ic) return 1;
    int cxx_inputs = strlist_count(eng.cxx_files) > 0 || strlist_count(eng.ic_files) > 0 ||
                     eng.ti_count != 0;
    if (eng.stop_at_src || eng.stop_at_obj) return eng.force_cxx || cxx_inputs;
    return eng.force_cxx || eng.force_prelink || eng.force_munch || cxx_inputs;
}

}  // namespace

int cxx_mode() {
    if (eng.cxx_mode_decided < 0) eng.cxx_mode_decided = decide_cxx_mode() ? 1 : 0;
    return eng.cxx_mode_decided;
}
