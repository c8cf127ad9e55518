// Starting a tool as a child process and turning the way it ended into a
// status.
//
// The vector goes to the child unchanged; where the system joins it into one
// command line (Windows), forming and quoting that line is the platform
// layer's part.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/tool.h"
#include "platform/platform.h"
#include "support/path.h"

namespace {

// The statuses a child reports when it was interrupted; 256 can only be
// seen where exit codes are wider than 8 bits.
bool means_interrupt(int raw) {
    return raw == 3 || raw == 256;
}

// A child ended by a signal other than the interrupt failed: it reads as
// 128 plus the signal number, which is never 0, 3 or 255.
constexpr int SIGNAL_STATUS_BASE = 128;

// The status of one start: the exit code, -1 when the program could not be
// started, 3 when the child was interrupted or the control program was given
// a stop signal meanwhile.
int run_child(char** argv) {
    std::fflush(stdout);
    std::fflush(stderr);
    // A stop that came before (a reader of -v's echo that went away gives
    // SIGPIPE right here) starts no tool.
    engine_check_interrupt();
    plat_run_result result;
    plat_run(argv[0], argv, &result);
    if (result.interrupted) return 3;
    if (!result.started) return -1;
    if (result.signal != 0) return SIGNAL_STATUS_BASE + result.signal;
    return result.exit_code;
}

// The status reduced to its low 8 bits; an interrupt ends the control
// program here.
int checked_status(int raw) {
    if (means_interrupt(raw)) engine_exit(3);
    return raw & 0xff;
}

}  // namespace

int spawn_tool(char** argv, int direct) {
    if (!direct) return -1;
    int status = checked_status(run_child(argv));

    // A bare name the system's search did not find may still lie beside the
    // control program.
    if (status == 255 && std::strpbrk(argv[0], "\\/:") == nullptr) {
        char* beside = program_dir(nullptr, nullptr, argv[0]);
        if (beside == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
        char* given = argv[0];
        argv[0] = beside;
        status = checked_status(run_child(argv));
        argv[0] = given;
        std::free(beside);
    }
    if (status == 255) msg_fatal(MSG_CANNOT_EXECUTE, argv[0]);
    return status;
}
