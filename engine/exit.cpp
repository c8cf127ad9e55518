// The ways out of a run: the one clean-up, with the steps the modules above
// registered, and the end of the process by status or by stop signal.
#include "engine/exit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/exit_status.h"
#include "platform/platform.h"
#include "support/strlist.h"

namespace {

// Both set only by the program, before any run (exit.h): they belong to the
// process, not to a run, and engine_reset leaves them.
exit_step_table steps = {};
engine_exit_hook exit_hook = nullptr;

void take(void (*step)()) {
    if (step != nullptr) step();
}

// The lists of the compile chains cut short, which the clean-up takes over.
void release_chain_lists() {
    for (uint32_t i = 0; i < strlist_count(eng.active_chains); ++i) {
        strlist_destroy(static_cast<strlist*>(strlist_get(eng.active_chains, i)),
                        strlist_release_dstring);
    }
}

}  // namespace

void set_exit_steps(const exit_step_table& table) {
    steps = table;
}

void set_engine_exit_hook(engine_exit_hook hook) {
    exit_hook = hook;
}

bool engine_cleanup_started() {
    return eng.cleanup_started;
}

namespace {

void clean_up(bool release_memory) {
    if (eng.cleanup_started) return;
    eng.cleanup_started = true;
    // Every tool has ended by now: the tokens go back to make, and the
    // timeline is complete.
    take(steps.release_jobserver);
    take(steps.close_trace);
    take(steps.remove_run_files);
    take(steps.leave_inst_dir);

    // When the process ends right after, the release would only hand the
    // memory back to a heap that is about to go: the system takes every page
    // at once. The record keeps its pointers meanwhile, so what the run made
    // stays reachable to the end.
    if (!release_memory) return;
    release_chain_lists();
    engine_reset();
    // The record is at its start again, but the clean-up stays done: a later
    // engine_exit (an error after the end of the build) must not run it again.
    eng.cleanup_started = true;
}

}  // namespace

void engine_cleanup() {
    clean_up(true);
}

void engine_cleanup_for_exit() {
    // A program that runs the engine again in the same process installs an
    // exit hook; the next run then needs the record at its start.
    clean_up(exit_hook != nullptr);
}

void engine_exit(int status) {
    // The step that failed may have made a file it had no time to register;
    // the compile chains that still finish below make files of their own.
    take(steps.remove_unregistered_temp);
    if (steps.stop_chains != nullptr) steps.stop_chains(status);
    take(steps.stop_runner);
    engine_cleanup_for_exit();
    std::fflush(stdout);
    std::fflush(stderr);
    if (exit_hook != nullptr) exit_hook(status);
    // Stopped by a signal such as SIGTERM, the program ends by it, so that a
    // build system sees why; the interrupt ends with the status given, and
    // output it cut short is no failure of its own.
    if (plat_interrupt_pending()) {
        plat_end_by_stop_signal();
    } else if (steps.close_output != nullptr) {
        status = steps.close_output(status);
    }
    // No signal handler ever comes here (stop signals are only recorded and
    // acted on at safe points), so the ordinary exit is safe: it flushes and
    // closes every stream still open and runs the exit handlers.
    std::exit(status);
}

void engine_check_interrupt() {
    if (plat_interrupt_pending()) engine_exit(STATUS_INTERRUPTED);
}
