// The stop signals on POSIX: the interrupt and the other signals by which a
// build system, a closing terminal or a reader that went away ask a program
// to stop. The handler records them and passes each on at once to every
// child being watched (each child gets each signal once), so that the wait
// for a child blocks in the system call alone.
#pragma once

#include <signal.h>
#include <sys/types.h>

// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE.
constexpr int STOP_SIGNAL_COUNT = 5;
extern const int stop_signals[STOP_SIGNAL_COUNT];

// Adds every stop signal to the set.
void stop_signals_add(sigset_t* set);

// Whether any stop signal has been recorded.
bool stop_signal_recorded();

// A running child that the stop signals are passed on to, and what it has
// been given of them, so that each reaches it once.
struct stop_watch {
    volatile pid_t pid;           // 0 while the child is being started
    volatile sig_atomic_t given;  // one bit per entry of stop_signals
};

// Makes the handler pass every stop signal on to the watched child the
// moment it comes, so that a wait can block in the system without missing
// one. Called before the child starts (the record gets pid 0): the place it
// takes may need memory, and none may be needed once the child runs.
void stop_signals_watch(stop_watch* watch);
// The child has started: from now on the handler passes each stop signal on
// to it, and those recorded before are passed on here.
void stop_signals_started(stop_watch* watch, pid_t pid);
// The child has ended or never started (it has not been waited for yet, so
// its pid is still its own): nothing is passed on to it any more.
void stop_signals_unwatch(stop_watch* watch);

// Gives the signal its default action and raises it; for a stop signal the
// program ends here.
void stop_signal_raise_default(int signal_number);
