// Child processes on POSIX.
//
// The stop signals (stop_signals.h) are only recorded by their handler.
// While a child runs, they and SIGCHLD are blocked and the wait sleeps in
// sigsuspend, so a stop signal that arrives at any moment wakes the wait: it
// is passed on to the child (which has not received it when only this
// process was signalled) and the wait goes on until the child has ended.
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/child_start.h"
#include "platform/posix/native_name.h"
#include "platform/posix/stop_signals.h"

namespace {

// SIGCHLD must have a handler (not the default, which discards it) for
// sigsuspend to return when a child ends.
void note_child(int) {}

void install_child_handler() {
    static bool installed = false;
    if (installed) return;
    struct sigaction action = {};
    action.sa_handler = note_child;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
    installed = true;
}

// The signals this process may have handlers for: the child sets them back
// to their defaults before the program starts.
const int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD};
static_assert(sizeof handled / sizeof handled[0] == STOP_SIGNAL_COUNT + 1);

}  // namespace

void plat_run(const char* program, char* const argv[], plat_run_result* result) {
    *result = plat_run_result{};
    install_child_handler();

    sigset_t blocked, original;
    sigemptyset(&blocked);
    stop_signals_add(&blocked);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, &original);

    native_name native(program);
    pid_t child = native.fits() ? child_start(native.c_str(), argv, &original, handled,
                                              static_cast<int>(sizeof handled / sizeof handled[0]))
                                : -1;
    if (child < 0) {
        sigprocmask(SIG_SETMASK, &original, nullptr);
        return;
    }
    result->started = 1;

    sigset_t waiting = original;
    for (int signal_number : handled) sigdelset(&waiting, signal_number);
    stop_passed passed = {};
    int status = 0;
    for (;;) {
        stop_signals_pass_on(child, &passed);
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) {
            status = 0;
            result->started = 0;
            break;
        }
        sigsuspend(&waiting);
    }
    sigprocmask(SIG_SETMASK, &original, nullptr);

    if (WIFEXITED(status)) {
        result->exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) == SIGINT) {
            result->interrupted = 1;
        } else {
            result->signal = WTERMSIG(status);
        }
    }
    if (stop_signal_recorded()) result->interrupted = 1;
}
