// The build timeline of -trace <file>: every tool run, with its tool, its
// source, its start and end, its status and the lane it ran in, in the Trace
// Event format that trace viewers open: a JSON array of events, each run a
// complete event ("ph":"X") with "ts" and "dur" in microseconds ("ts" on the
// system's monotonic clock, which every process on the machine shares),
// "pid" the build's process and "tid" the lane, numbered from 1.
//
// One file gathers the builds that name it, also builds running at once
// (make -j with VELKOPT=-trace build.json): each build is a process of its
// own in the timeline. The file is the user's, not a temporary: it is never
// deleted or replaced. A regular file (a link is followed to it) is written
// in place under an exclusive lock, one step per tool run: the step puts the
// run's events where the closing bracket was and closes the array again, so
// the file is a whole JSON array between any two steps, whoever writes it
// and however a build ends. A file that holds no such array (none yet,
// something else, a trace cut short) is started afresh by the next step. A
// device or a pipe is written through, as a stream: its array is closed by
// the clean-up on every way out.
#pragma once

// One tool run, complete.
struct trace_run {
    const char* tool;    // the program's name
    const char* source;  // the source of the compile chain it belongs to, or null
    const char* input;   // the file it read, or null
    long long start_us;  // plat_monotonic_us at its start and at its end
    long long end_us;
    int status;  // its status as velk read it
    int lane;    // 1 for the first
};

// Takes the name from -trace; the first one counts.
void trace_set_file(const char* name);

// Opens the trace file when -trace named one (creating it when there is
// none) and writes the build's process into it; error message 9 when it
// cannot be opened. Called before the first tool.
void trace_open();

// Writes the run, when a trace is being written.
void trace_tool_run(const trace_run* run);

// Notes, when a trace is being written, that the build goes on with fewer
// slots for want of file descriptors: an instant event of the whole
// process, "slots lowered", with the slots left and the reason.
void trace_slots_lowered(int slots);

// Closes the file (the array of a stream first); a file that could not be
// written in full is reported with warning message 10. Called by the
// clean-up; once closed, later calls do nothing.
void trace_close();
