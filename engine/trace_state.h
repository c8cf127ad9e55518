// The trace's part of the run state (engine_state::trace), apart from the
// module's operations (trace.h).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct plat_lock;

// The module's part of the run state (engine_state::trace).
struct trace_state {
    std::string file_name;  // empty: no trace asked for
    FILE* stream = nullptr;
    // A regular file: its lock, held for each step. Null for a device or a
    // pipe, written as a stream.
    plat_lock* lock = nullptr;
    long process = 0;              // this build's "pid"
    bool failed = false;           // a write went wrong
    std::vector<bool> lane_named;  // by lane: its name has been written
};
