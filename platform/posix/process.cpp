// Interrupt handling and child processes on POSIX.
//
// The interrupt handler only records the interrupt. While a child runs, the
// interrupt and SIGCHLD are blocked and the wait sleeps in sigsuspend, so an
// interrupt that arrives at any moment wakes the wait: it is passed on to the
// child (which may not have received it when only this process was
// signalled) and the wait goes on until the child has ended.
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "platform/posix/child_start.h"
#include "platform/posix/native_name.h"

namespace {

volatile sig_atomic_t interrupt_recorded = 0;

void record_interrupt(int) { interrupt_recorded = 1; }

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

}  // namespace

int plat_interrupt_setup() {
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &previous);
    if (previous.sa_handler == SIG_IGN) return 0;
    struct sigaction record = {};
    record.sa_handler = record_interrupt;
    sigemptyset(&record.sa_mask);
    sigaction(SIGINT, &record, nullptr);
    return 1;
}

int plat_interrupt_pending() { return interrupt_recorded; }

void plat_run(const char* program, char* const argv[], plat_run_result* result) {
    *result = plat_run_result{};
    install_child_handler();

    sigset_t blocked, original;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, &original);

    // The only signals this process handles; both are blocked now.
    static const int handled[] = {SIGINT, SIGCHLD};
    std::string native = native_name(program);
    pid_t child = child_start(native.c_str(), argv, &original, handled,
                              static_cast<int>(std::size(handled)));
    if (child < 0) {
        sigprocmask(SIG_SETMASK, &original, nullptr);
        return;
    }
    result->started = 1;

    sigset_t waiting = original;
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGCHLD);
    bool passed_on = false;
    int status = 0;
    for (;;) {
        if (interrupt_recorded && !passed_on) {
            kill(child, SIGINT);
            passed_on = true;
        }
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
    if (interrupt_recorded) result->interrupted = 1;
}
