// Starting a program as a child process, the cheapest way POSIX offers.
#pragma once

#include <signal.h>
#include <sys/types.h>

// What the child sets up before the program replaces it.
struct child_setup {
    const char* work_dir;  // a POSIX name to change to; null: stay
    int output_fd;         // becomes standard output; -1: inherited
    int error_fd;          // becomes standard error; -1: inherited
};

// Starts the program (a POSIX name) with the vector and the process's
// environment, found as posix_spawnp finds it: a name with a slash as it
// stands, any other along PATH (a relative name after the change of
// directory). The child keeps this process's signal mask, and the program
// gets the dispositions execve leaves (handlers back to their defaults,
// ignored signals ignored). Until the program replaces it, the child runs
// on this process's memory, and a handler of this process may run in it:
// every handler must be one that may (it only records, or passes a signal
// on to children). Returns the child's pid, or -1 when it could not be
// started or could not change to the directory (the failed child has been
// waited for).
pid_t child_start(const char* program, char* const argv[], const child_setup* setup);
