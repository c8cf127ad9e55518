// Starting a program as a child process, the cheapest way POSIX offers.
#pragma once

#include <signal.h>
#include <sys/types.h>

// What the child sets up before the program replaces it.
struct child_setup {
    const sigset_t* mask;   // the child's signal mask
    const int* handled;     // signals set back to their default action
    int handled_count;
    const char* work_dir;   // a POSIX name to change to; null: stay
    int output_fd;          // becomes standard output; -1: inherited
    int error_fd;           // becomes standard error; -1: inherited
};

// Starts the program (a POSIX name) with the vector and the process's
// environment, found as posix_spawnp finds it: a name with a slash as it
// stands, any other along PATH (a relative name after the change of
// directory). The child sets each of the `handled` signals back to its
// default action and takes `mask` as its signal mask before the program
// replaces it. The caller blocks every signal it has a handler for (and
// names it in `handled`), so that no handler of this process runs in the
// child, which shares its memory until the program starts. Returns the
// child's pid, or -1 when it could not be started or could not change to the
// directory (the failed child has been waited for).
pid_t child_start(const char* program, char* const argv[], const child_setup* setup);
