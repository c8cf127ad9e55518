// The schedule's part of the run state (engine_state::schedule), apart from
// the module's operations (pipeline_schedule.h).
#pragma once

#include <vector>

struct chain;

// The module's part of the run state (engine_state::schedule).
struct schedule_state {
    // The chains of the batch, and those that may take a step, in two
    // heaps: the chains whose first tool is still to start, the earliest in
    // the order of the sequential build on top, and those under way, where
    // a step that starts no tool comes first and then the earliest; so that
    // finding the next costs the same with ten chains or ten thousand.
    std::vector<chain*> batch;
    std::vector<chain*> unstarted;
    std::vector<chain*> ready;
    // The chains that have begun and not yet ended.
    int open = 0;
    // The chain velk works on now, to which an early end is charged.
    chain* current = nullptr;
    // While a run ends early: only the chains before this one go on.
    chain* stop_limit = nullptr;
};
