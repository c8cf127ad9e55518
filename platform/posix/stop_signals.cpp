// Recording the stop signals and passing them on to children.
//
// The handler blocks every stop signal while it runs, so the handlers never
// interleave; the main program reads what they record, and passes signals
// on itself only with the stop signals blocked.
#include "platform/posix/stop_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>

#include "platform/platform.h"

const int stop_signals[STOP_SIGNAL_COUNT] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

namespace {

volatile sig_atomic_t recorded[STOP_SIGNAL_COUNT] = {};
volatile sig_atomic_t first_recorded = 0;

// The watched children. The handler reads the table; the program changes
// it by single writes (a place, the table's address, the count, a pid),
// each made once what it shows is complete, so that a handler that comes
// in between sees the table before or after the change, never a part.
stop_watch** watched = nullptr;
volatile sig_atomic_t watched_count = 0;
int watched_room = 0;

// Sends the child every recorded stop signal it has not been given yet. Runs
// in the handler or with the stop signals blocked, never both at once.
void pass_on(stop_watch* watch) {
    pid_t pid = watch->pid;
    if (pid <= 0) return;
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        int bit = 1 << i;
        if (recorded[i] && (watch->given & bit) == 0) {
            kill(pid, stop_signals[i]);
            watch->given = watch->given | bit;
        }
    }
}

// Also runs in a child between vfork and execve (on this process's memory),
// for a signal sent to the whole process group: what it records and passes
// on is then what this process does with the same signal.
void record_stop(int signal_number) {
    int saved_errno = errno;
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        if (stop_signals[i] == signal_number) recorded[i] = 1;
    }
    if (first_recorded == 0) first_recorded = signal_number;
    for (sig_atomic_t i = 0; i < watched_count; ++i) {
        if (watched[i] != nullptr) pass_on(watched[i]);
    }
    errno = saved_errno;
}

struct stops_blocked {
    sigset_t original;
    stops_blocked() {
        sigset_t blocked;
        sigemptyset(&blocked);
        stop_signals_add(&blocked);
        sigprocmask(SIG_BLOCK, &blocked, &original);
    }
    ~stops_blocked() { sigprocmask(SIG_SETMASK, &original, nullptr); }
};

// Installs the recording handler unless the signal was ignored when the
// program started; true when installed.
bool take_over(int signal_number) {
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignored while the handler goes in, so that none is lost nor acted on
    // by its default meanwhile.
    sigaction(signal_number, &ignore, &previous);
    if (previous.sa_handler == SIG_IGN) return false;
    struct sigaction record = {};
    record.sa_handler = record_stop;
    sigemptyset(&record.sa_mask);
    stop_signals_add(&record.sa_mask);
    // No SA_RESTART: a read or a wait that a stop signal interrupts returns,
    // so that the program gets to act on it at once.
    sigaction(signal_number, &record, nullptr);
    return true;
}

}  // namespace

void stop_signals_add(sigset_t* set) {
    for (int signal_number : stop_signals) sigaddset(set, signal_number);
}

bool stop_signal_recorded() {
    return first_recorded != 0;
}

void stop_signals_watch(stop_watch* watch) {
    watch->pid = 0;
    watch->given = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    for (sig_atomic_t i = 0; i < watched_count; ++i) {
        if (watched[i] == nullptr) {
            watched[i] = watch;
            return;
        }
    }
    if (watched_count == watched_room) {
        // A failure to get the memory ends the run through the new handler,
        // as out of memory, before anything has started.
        int room = watched_room > 0 ? 2 * watched_room : 8;
        auto* table = new stop_watch*[static_cast<std::size_t>(room)];
        std::copy(watched, watched + watched_count, table);
        stop_watch** old = watched;
        // The handler runs to its end before the program goes on, so it
        // sees the old table or the new one whole, once the copy is made.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        watched = table;
        watched_room = room;
        delete[] old;
    }
    watched[watched_count] = watch;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    watched_count = watched_count + 1;
}

void stop_signals_started(stop_watch* watch, pid_t pid) {
    watch->pid = pid;
    // A stop signal that came before the pid was in place has not reached
    // the child; one that comes from now on does, through the handler.
    if (stop_signal_recorded()) {
        stops_blocked blocked;
        pass_on(watch);
    }
}

void stop_signals_unwatch(stop_watch* watch) {
    watch->pid = 0;
    for (sig_atomic_t i = 0; i < watched_count; ++i) {
        if (watched[i] == watch) watched[i] = nullptr;
    }
}

int plat_interrupt_setup() {
    int interrupt_taken = 0;
    for (int signal_number : stop_signals) {
        bool taken = take_over(signal_number);
        if (signal_number == SIGINT && taken) interrupt_taken = 1;
    }
    return interrupt_taken;
}

int plat_interrupt_pending() {
    return stop_signal_recorded() ? 1 : 0;
}

int plat_stop_signal() {
    return first_recorded != 0 ? first_recorded : -1;
}

void stop_signal_raise_default(int signal_number) {
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal_number, &defaults, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
}

void plat_end_by_stop_signal() {
    int signal_number = first_recorded;
    if (signal_number != 0 && signal_number != SIGINT) stop_signal_raise_default(signal_number);
}
