// The runner: starts the tools of a build as child processes, up to eng.jobs
// at once, and hands back each one as it ends. The sequential build is the
// runner with one slot.
//
// Each running tool holds a slot. The first slot is velk's own; every slot
// beyond it is asked of the hooks' token_acquire first (a jobserver's token,
// where there is one) and given back with token_release when its tool has
// ended. A slot beyond the first also needs the file descriptors a tool
// holds while it runs and a step takes on the way: where the limit of open
// files leaves too few, the run goes on with the slots it has in use then
// (told to the hooks' slots_lowered), so that -j never fails for want of
// descriptors where one tool at a time would not. Every tool run that started is reported to the
// hooks' tool_ended once it has ended (a build timeline).
//
// The runner starts and collects its children through runner_state's
// children table: the platform's process calls, unless a test records the
// tools in-process instead of starting them.
#pragma once

#include <cstddef>

#include "engine/output_order.h"
#include "platform/platform.h"
#include "support/dstring.h"

// One tool run as a timeline records it.
struct runner_tool_run {
    int tool_type;       // TOOL_*; the program name is eng.tool_progname[tool_type]
    const char* source;  // the source of the compile chain it belongs to, or null
    const char* input;   // its input file, or null
    long long start_us;  // plat_monotonic_us() at its start
    long long end_us;    // when the runner saw it end
    int status;          // its status as velk reads it: 0 success, 3 interrupt, 255 not started
    int lane;            // the slot it ran in, 0 to eng.jobs - 1
};

// A tool ready to start: what the runner needs of it. The caller owns it and
// keeps it until the tool has ended.
struct runner_job {
    char* const* argv;        // argv[0] is found by the system's program search
    const dstring* work_dir;  // null: the directory the run started in
    out_segment* output;      // where its output goes (null: straight out)
    int tool_type;
    const char* source;  // for the timeline
    const char* input;
    void* owner;  // the caller's own record
    // The runner's: the child, its slot and its start.
    plat_child* child;
    int lane;
    bool token;
    long long start_us;
};

// Whether a tool may start now: a slot is free (a token taken for it where
// one is needed). Each true answer is followed by runner_start, or by
// runner_unreserve when no tool is started after all.
bool runner_reserve();
void runner_unreserve();
// Starts the job in the reserved slot; false when it cannot be started (the
// slot is free again, and the failed start has been reported to the
// timeline).
bool runner_start(runner_job* job);
// Waits for one of the running tools to end and returns it with the raw
// status (the exit code, -1 when the program was not started, 3 when it or
// velk was interrupted, 128 + the signal that ended it); its output has gone
// to its segment. Null when no tool runs. While the tools run, it first
// deletes the files queued for deletion (delete_while_tools_run, names.h).
runner_job* runner_wait(int* raw_status);
// The number of tools running.
int runner_running();
// Passes the interrupt on to the job's tool.
void runner_interrupt(runner_job* job);
// Interrupts every tool still running and waits until all have ended: no
// tool outlives velk, nor reads a command file the clean-up has deleted.
void runner_stop();
