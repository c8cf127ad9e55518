// The memory manager's process-wide state and its start-up values.
#include "support/mmi_state.h"

#include <cstdlib>

namespace {

constexpr mmi_state_record initial_state() {
    mmi_state_record s{};
    s.trace_all = 1;
    s.min_size = INT32_MAX;
    s.max_size = INT32_MIN;
    return s;
}

}  // namespace

mmi_state_record mmi_state = initial_state();

void mmi_reset_state() {
    mmi_exit();
    std::free(mmi_state.leak_bitmap);
    mmi_state = initial_state();
}
