// The leak-hit hook, alone in its file so that its calls are never
// optimised away however empty it is.
#include "support/mmi.h"

[[gnu::noinline]] void mmi_leak_hit(uint32_t) {
    // Deliberately empty: a debugger stops here to catch the allocation of
    // a block that leaked in the earlier run.
}
