// The ways out of a run: the one clean-up, the exit by status or stop signal,
// and the check for a stop signal at the safe points. The modules above this
// one take part in the clean-up through the steps they register here, so that
// every module may leave the run without calling up into them.
#pragma once

// What the way out asks of the modules above: one slot per step, in the
// order they are taken. An empty slot is passed over.
struct exit_step_table {
    // The file a step made and had no time to register (names).
    void (*remove_unregistered_temp)();
    // Compile chains under way end first, as the sequential build would, with
    // the status of the way out (pipeline_schedule).
    void (*stop_chains)(int status);
    // The tool of the sequential build, or one a failure left behind (runner).
    void (*stop_runner)();
    // The clean-up, once every tool has ended: make's tokens go back
    // (jobserver), the timeline is complete (trace).
    void (*release_jobserver)();
    void (*close_trace)();
    // The registered temporary files, the running tool's command file and
    // the files of chains cut short (names).
    void (*remove_run_files)();
    // The instantiation directory is given up (shared_files).
    void (*leave_inst_dir)();
    // At the end of the process: flushes and closes standard output; returns
    // the status to end with (main_flow).
    int (*close_output)(int status);
};

// Installs the steps; they belong to the process, not to a run, and
// engine_reset leaves them. engine_init registers the engine's own.
void set_exit_steps(const exit_step_table& steps);

// Deletes the files of the run and releases what the run made
// (engine_reset); runs at most once per run.
void engine_cleanup();
// The same clean-up on the way out of the process: the steps above are all
// taken, but without an exit hook (the control program's case: the process
// ends right after) the run's memory is left to the end of the process
// instead of being released. With a hook, as engine_cleanup.
void engine_cleanup_for_exit();
// Whether engine_cleanup has begun.
bool engine_cleanup_started();
// engine_cleanup_for_exit, then ends the process with the status (close_output may
// make it 1 instead of 0 when the program's own output was lost), or by the
// stop signal that came (platform.h).
[[noreturn]] void engine_exit(int status);
// Leaves through engine_exit with status 3 when a stop signal has been
// recorded. Called at the safe points of the run.
void engine_check_interrupt();

// A way out of engine_exit for programs that run the engine many times in one
// process, such as the fuzz targets: instead of ending the process, engine_exit
// hands the status to the hook, which leaves by longjmp back to its caller.
// The control program sets no hook, and engine_exit then ends the process as
// always. The hook must not return; if it does, the process ends all the same.
typedef void (*engine_exit_hook)(int status);
// Installs the hook; null removes it. It belongs to the process, not to a
// run: engine_reset leaves it.
void set_engine_exit_hook(engine_exit_hook hook);
