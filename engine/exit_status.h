// The control program's exit statuses, and how it reads the status a tool
// ended with. The toolchain's tools keep to the same reading: a tool that
// was interrupted ends with STATUS_INTERRUPTED, and a tool's own failure is
// never reported as 3 or 255.
#pragma once

enum exit_status : int {
    STATUS_SUCCESS = 0,      // every tool succeeded; -V, -? and the usage
    STATUS_FAILED = 1,       // a tool failed, a message of class E, lost output
    STATUS_FATAL = 2,        // a message of class F
    STATUS_INTERRUPTED = 3,  // a stop signal; a tool that ended interrupted
    // A tool whose program could not be executed, as its low 8 bits read.
    STATUS_NOT_STARTED = 255,
    // A tool ended by a signal other than the interrupt: 128 plus the
    // signal's number (status_by_signal), which is never 0, 3 or 255.
    STATUS_SIGNAL_BASE = 128,
};

constexpr int status_by_signal(int signal) {
    return STATUS_SIGNAL_BASE + signal;
}

// The runner's raw status of a tool run is the exit code as the system gives
// it (which may be wider than 8 bits), or one of these.
constexpr int RAW_NOT_STARTED = -1;  // its low 8 bits read STATUS_NOT_STARTED
// An interrupted tool's exit code where exit codes are wider than 8 bits.
constexpr int RAW_INTERRUPTED_WIDE = 256;

// The status a tool's run counts with: the raw status's low 8 bits.
constexpr int tool_status_of_raw(int raw) {
    return raw & 0xff;
}
// Whether the raw status says the tool was interrupted.
constexpr bool raw_means_interrupt(int raw) {
    return raw == STATUS_INTERRUPTED || raw == RAW_INTERRUPTED_WIDE;
}
