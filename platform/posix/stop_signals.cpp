// Recording the stop signals and passing them on to children.
//
// The handler blocks every stop signal while it runs, so the handlers never
// interleave; the main program only reads what they write.
#include "platform/posix/stop_signals.h"

#include "platform/platform.h"

const int stop_signals[STOP_SIGNAL_COUNT] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

namespace {

volatile sig_atomic_t recorded[STOP_SIGNAL_COUNT] = {};
volatile sig_atomic_t first_recorded = 0;

void record_stop(int signal_number) {
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        if (stop_signals[i] == signal_number) recorded[i] = 1;
    }
    if (first_recorded == 0) first_recorded = signal_number;
}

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

bool stop_signal_recorded() { return first_recorded != 0; }

void stop_signals_pass_on(pid_t child, stop_passed* passed) {
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) {
        unsigned bit = 1u << i;
        if (recorded[i] && (passed->given & bit) == 0) {
            kill(child, stop_signals[i]);
            passed->given |= bit;
        }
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

int plat_interrupt_pending() { return stop_signal_recorded() ? 1 : 0; }

int plat_stop_signal() { return first_recorded != 0 ? first_recorded : -1; }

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
