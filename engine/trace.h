// The build timeline of -trace <file>: every tool run, with its tool, its
// source, its start and end, its status and the lane it ran in, in the Trace
// Event format that trace viewers open: a JSON array of events, each run a
// complete event ("ph":"X") with "ts" and "dur" in microseconds from the
// start of the trace, "pid" 1 (velk) and "tid" the lane, numbered from 1.
//
// The file is the user's, not a temporary: it is made afresh (whatever had
// the name is deleted first and the new file is created exclusively, so a
// link planted under the name is never followed), each run is written and
// flushed as it ends, and the clean-up on every way out closes the array, so
// that the file is complete also after a failed or interrupted build.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The module's part of the run state (engine_state::trace).
struct trace_state {
    std::string file_name;  // empty: no trace asked for
    FILE* stream = nullptr;
    long long origin_us = 0;
    std::vector<bool> lane_named;  // by lane: its name has been written
};

// One tool run, complete.
struct trace_run {
    const char* tool;    // the program's name
    const char* source;  // the source of the compile chain it belongs to, or null
    const char* input;   // the file it read, or null
    long long start_us;  // plat_monotonic_us at its start and at its end
    long long end_us;
    int status;          // its status as velk read it
    int lane;            // 1 for the first
};

// Takes the name from -trace; the first one counts.
void trace_set_file(const char* name);

// Creates the trace file when -trace named one; error message 9 when it
// cannot be created. Called before the first tool.
void trace_open();

// Writes the run, when a trace is being written.
void trace_tool_run(const trace_run* run);

// Completes and closes the file; a file that could not be written in full is
// reported with warning message 10. Called by the clean-up; once closed,
// later calls do nothing.
void trace_close();
