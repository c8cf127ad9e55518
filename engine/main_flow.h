// The main flow of a run: initialisation, the fixed order of the phases, and
// the close of standard output at the end of the process.
#pragma once

// Runs the whole build; 0 when every tool succeeded, else 1. The process is
// to end with that status: the run's memory is left to its end, unless an
// exit hook is installed (engine_cleanup_for_exit, exit.h).
int engine_main(int argc, char** argv);
// The steps of the ways out (exit.h), memory manager, option search list,
// lists and extension defaults; after the target's registration, before the
// arguments are read.
void engine_init();

// ---- the end of the process -------------------------------------------------------

// For the end of the process: flushes and closes standard output. When its
// text could not all be written (a full disk, a pipe read as an error), this
// is reported as "file write error" and a status of 0 becomes 1; any other
// status is returned as it is. engine_exit takes it as its last step.
int engine_close_output(int status);
