// The stop signals on POSIX: the interrupt and the other signals by which a
// build system, a closing terminal or a reader that went away ask a program
// to stop. The handler only records them; what a child has been given of
// them is kept per child, so that a wait for one child or for several can
// pass each recorded signal on to every child once.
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

// What one child has been given of the recorded stop signals; zero before
// the first pass.
struct stop_passed {
    unsigned given;  // one bit per entry of stop_signals
};

// Sends the child every recorded stop signal it has not been given yet.
void stop_signals_pass_on(pid_t child, stop_passed* passed);

// Gives the signal its default action and raises it; for a stop signal the
// program ends here.
void stop_signal_raise_default(int signal_number);
