// A way out of engine_exit for programs that run the engine many times in one
// process, such as the fuzz targets: instead of ending the process, engine_exit
// hands the status to the hook, which leaves by longjmp back to its caller.
// The control program sets no hook, and engine_exit then ends the process as
// always.
#pragma once

// Called by engine_exit after the clean-up, with the exit status, in place of
// ending the process. It must not return; if it does, the process ends all
// the same.
typedef void (*engine_exit_hook)(int status);

// Installs the hook; null removes it.
void set_engine_exit_hook(engine_exit_hook hook);
