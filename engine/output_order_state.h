// The output order's part of the run state (engine_state::output), apart
// from the module's operations (output_order.h).
#pragma once

struct out_segment;

// The module's part of the run state (engine_state::output): the segments
// not yet written, in order (the first one is live), and the one selected.
struct output_order_state {
    out_segment* first = nullptr;
    out_segment* last = nullptr;
    out_segment* selected = nullptr;
};
