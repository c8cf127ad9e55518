// The main flow of a run: initialisation, the fixed order of the phases, and
// the one clean-up with the ways out of the process.
#pragma once

// Runs the whole build; 0 when every tool succeeded, else 1.
int engine_main(int argc, char** argv);
// Memory manager, option search list, lists and extension defaults; after
// the target's registration, before the arguments are read.
void engine_init();

// ---- the clean-up and the ways out -----------------------------------------------

// Deletes the registered temporary files and releases what the run made
// (engine_reset); runs at most once per run.
void engine_cleanup();
// Whether engine_cleanup has begun.
bool engine_cleanup_started();
// engine_cleanup, then ends the process with the status (1 instead of 0 when
// the program's own output was lost, see engine_close_output), or by the
// stop signal that came (platform.h).
[[noreturn]] void engine_exit(int status);
// Leaves through engine_exit with status 3 when a stop signal has been
// recorded. Called at the safe points of the main flow.
void engine_check_interrupt();
// For the end of the process: flushes and closes standard output. When its
// text could not all be written (a full disk, a pipe read as an error), this
// is reported as "file write error" and a status of 0 becomes 1; any other
// status is returned as it is.
int engine_close_output(int status);

// A way out of engine_exit for programs that run the engine many times in one
// process, such as the fuzz targets: instead of ending the process, engine_exit
// hands the status to the hook, which leaves by longjmp back to its caller.
// The control program sets no hook, and engine_exit then ends the process as
// always. The hook must not return; if it does, the process ends all the same.
typedef void (*engine_exit_hook)(int status);
// Installs the hook; null removes it. It belongs to the process, not to a
// run: engine_reset leaves it.
void set_engine_exit_hook(engine_exit_hook hook);
