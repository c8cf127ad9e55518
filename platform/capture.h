// Starting a program with its standard streams redirected to files, for the
// end-to-end tests that run the control program and the tool stand-ins as
// child processes. File names may be in the Windows form, as everywhere; the
// implementation maps them.
//
// A program is started, may be interrupted while it runs, and is then waited
// for; an implementation keeps whatever it needs to do so behind the handle
// (a process id on POSIX, a process handle on Windows).
#pragma once

#include <cstddef>

struct plat_capture_request {
    const char* program;   // the program file, with its directory (no search)
    char* const* argv;     // argv[0] is the name the program sees; ends with null
    const char* input;     // standard input from this file; null: empty input
    const char* output;    // standard output into this file, created or emptied
    const char* error;     // standard error into this file, created or emptied
    const char* work_dir;  // the program's working directory; null: ours
    // Non-zero: standard input (input is not read) is a pipe into which
    // nothing is written and which stays open until plat_capture_close_input
    // or the wait, as the input of a program reading from a slow writer.
    int hold_input;
};

struct plat_capture_status {
    int exit_code;  // the status the program exited with (when signal is 0)
    int signal;     // non-zero: the program was ended by this signal
};

struct plat_capture;

// Starts the program; null when it cannot be started (files that cannot be
// opened included). The stop signals reach the program with their default
// disposition, whatever ours is.
plat_capture* plat_capture_start(const plat_capture_request* request);

// Whether the program has ended: 1 with *status filled in, 0 while it runs.
int plat_capture_poll(plat_capture* child, plat_capture_status* status);

// Closes the pipe of a held standard input: the program reads its end.
void plat_capture_close_input(plat_capture* child);

// Sends the program the interrupt a user would give it from the console.
void plat_capture_interrupt(plat_capture* child);

// Sends the program a stop signal by its number on the system: a signal
// number on POSIX, a console control event (CTRL_BREAK_EVENT,
// CTRL_CLOSE_EVENT ...) on Windows, given as the console gives it.
void plat_capture_signal(plat_capture* child, int number);

// Waits for the program to end (unless a poll has seen it end already), fills
// in *status and releases the handle.
void plat_capture_wait(plat_capture* child, plat_capture_status* status);

// ---- a tool stand-in stopped while it runs ----------------------------------------

// From now on every stop signal (platform.h) that reaches this program is
// only recorded, so that the program can show that it was given one and
// take its time before it ends by it.
void plat_capture_hold_stops();
// The stop signal recorded first since, by its number on the system; -1
// while none has come.
int plat_capture_held_stop();
// Ends this program as the stop signal ends a program that leaves it its
// default action: on POSIX by the signal, on Windows with the status of a
// program ended by Ctrl+C.
[[noreturn]] void plat_capture_end_by(int number);

// Removes the variable from this program's environment; 0, or -1.
int plat_unsetenv(const char* name);

// Copies a file, keeping its permission to run; 0, or -1.
int plat_copy_file(const char* from, const char* to);

// The system's directory for temporary files, in the platform's own form,
// without a trailing separator. 0, or -1 when it does not fit the buffer.
int plat_system_temp_dir(char* buffer, std::size_t size);

// Pauses this program for the given number of milliseconds.
void plat_sleep_ms(int milliseconds);
