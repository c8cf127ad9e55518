// Starting a program with redirected standard streams on POSIX. The
// redirections and the change of directory are file actions of posix_spawn,
// so nothing runs between the start and the program but the C library.
#include "platform/capture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "platform/posix/native_name.h"
#include "platform/posix/stop_signals.h"

extern char** environ;

// The handle of one started program. Once ended is set the child has been reaped and the system
// may give its pid to another process, so pid is used only while ended is false, and status holds
// the answer from then on.
struct plat_capture {
    pid_t pid;
    bool ended;
    plat_capture_status status;
    int held_input;  // the writing end of a held standard input, or -1
};

namespace {

constexpr int OUTPUT_FLAGS = O_WRONLY | O_CREAT | O_TRUNC;

// Splits a raw wait status: an exit with 3 gives {3, 0}, an end by SIGTERM gives {0, 15}.
plat_capture_status status_of(int raw) {
    plat_capture_status status = {};
    if (WIFEXITED(raw)) status.exit_code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
    return status;
}

// The redirections and the working directory; false when one cannot be
// recorded.
bool add_file_actions(posix_spawn_file_actions_t* actions, const plat_capture_request* request,
                      int held_input_read) {
    // The names are copied by the calls, so the temporaries may go.
    std::string input =
        request->input != nullptr ? native_name(request->input).c_str() : "/dev/null";
    // The copy on descriptor 0 survives the exec, while the close-on-exec original goes away.
    bool input_added =
        held_input_read >= 0
            ? posix_spawn_file_actions_adddup2(actions, held_input_read, 0) == 0
            : posix_spawn_file_actions_addopen(actions, 0, input.c_str(), O_RDONLY, 0) == 0;
    if (!input_added) return false;
    // A null name adds no action, so the child inherits that stream.
    if (request->output != nullptr &&
        posix_spawn_file_actions_addopen(actions, 1, native_name(request->output).c_str(),
                                         OUTPUT_FLAGS, 0666) != 0) {
        return false;
    }
    if (request->error != nullptr &&
        posix_spawn_file_actions_addopen(actions, 2, native_name(request->error).c_str(),
                                         OUTPUT_FLAGS, 0666) != 0) {
        return false;
    }
    // File actions run in the order added, so with the directory change last, relative stream
    // names are resolved against our directory. A relative program name is looked up after it,
    // from work_dir.
    return request->work_dir == nullptr ||
           posix_spawn_file_actions_addchdir_np(actions, native_name(request->work_dir).c_str()) ==
               0;
}

// The child starts with nothing blocked and the stop signals at their
// defaults, so that a test run from a shell that ignores interrupts (or
// under nohup) can still stop it.
void set_signal_attributes(posix_spawnattr_t* attributes) {
    sigset_t defaults, none;
    sigemptyset(&defaults);
    stop_signals_add(&defaults);
    sigemptyset(&none);
    // A signal ignored here would stay ignored across the exec; only handlers are reset by it.
    posix_spawnattr_setsigdefault(attributes, &defaults);
    posix_spawnattr_setsigmask(attributes, &none);
    // Without these flags posix_spawn ignores both sets.
    posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

}  // namespace

plat_capture* plat_capture_start(const plat_capture_request* request) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    set_signal_attributes(&attributes);

    int held[2] = {-1, -1};
    // Close-on-exec matters for the writing end: a child that inherited it would keep its own
    // input open and never read the end.
    bool piped = request->hold_input == 0 || pipe2(held, O_CLOEXEC) == 0;
    pid_t pid = 0;
    bool started = piped && add_file_actions(&actions, request, held[0]) &&
                   posix_spawn(&pid, native_name(request->program).c_str(), &actions, &attributes,
                               request->argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (held[0] >= 0) close(held[0]);
    if (!started) {
        if (held[1] >= 0) close(held[1]);
        return nullptr;
    }

    // The handle takes over the writing end, and with it the duty to close it.
    plat_capture* child = new (std::nothrow) plat_capture{pid, false, {}, held[1]};
    if (child == nullptr) {
        // Without a handle nobody could wait for it: end it here.
        kill(pid, SIGKILL);
        // Reaps the killed child, so that no zombie is left.
        waitpid(pid, nullptr, 0);
        if (held[1] >= 0) close(held[1]);
    }
    return child;
}

// May be called repeatedly: the -1 keeps a second call, or the wait, from closing a descriptor
// number reused since.
void plat_capture_close_input(plat_capture* child) {
    if (child->held_input >= 0) close(child->held_input);
    child->held_input = -1;
}

// A child can be reaped only once, so the first poll that sees the end stores the status and later
// polls repeat it.
int plat_capture_poll(plat_capture* child, plat_capture_status* status) {
    if (!child->ended) {
        int raw = 0;
        if (waitpid(child->pid, &raw, WNOHANG) != child->pid) return 0;
        child->ended = true;
        child->status = status_of(raw);
    }
    *status = child->status;
    return 1;
}

void plat_capture_interrupt(plat_capture* child) {
    plat_capture_signal(child, SIGINT);
}

void plat_capture_signal(plat_capture* child, int number) {
    if (!child->ended) kill(child->pid, number);
}

void plat_capture_wait(plat_capture* child, plat_capture_status* status) {
    // This must come before the wait: a program that reads its input to the end would otherwise
    // never finish, and neither would we.
    plat_capture_close_input(child);
    if (!child->ended) {
        int raw = 0;
        pid_t ended;
        do {
            ended = waitpid(child->pid, &raw, 0);
        } while (ended < 0 && errno == EINTR);
        // When the wait itself fails, the status is exit code -1 with no signal.
        child->status = ended == child->pid ? status_of(raw) : plat_capture_status{-1, 0};
    }
    *status = child->status;
    delete child;
}

namespace {

// 0 can mean none because signal numbers start at 1.
volatile sig_atomic_t held_stop = 0;

void hold_stop(int number) {
    if (held_stop == 0) held_stop = number;
}

}  // namespace

void plat_capture_hold_stops() {
    struct sigaction hold = {};
    hold.sa_handler = hold_stop;
    sigemptyset(&hold.sa_mask);
    // Blocks the other stop signals while the handler runs, so that none can come between its test
    // and its store and replace the first.
    stop_signals_add(&hold.sa_mask);
    for (int number : stop_signals) sigaction(number, &hold, nullptr);
}

int plat_capture_held_stop() {
    return held_stop != 0 ? held_stop : -1;
}

void plat_capture_end_by(int number) {
    stop_signal_raise_default(number);
    // A signal whose default is to be ignored does not end the program.
    _exit(128 + number);
}

int plat_unsetenv(const char* name) {
    return unsetenv(name) == 0 ? 0 : -1;
}

int plat_copy_file(const char* from, const char* to) {
    int source = open(native_name(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return -1;
    struct stat st;
    // The mask drops the file type bits: 0100755 becomes 0755.
    int target = fstat(source, &st) == 0
                     ? open(native_name(to).c_str(), OUTPUT_FLAGS | O_CLOEXEC, st.st_mode & 07777)
                     : -1;
    bool copied = target >= 0;
    char buffer[65536];
    ssize_t got = 0;
    while (copied && (got = read(source, buffer, sizeof buffer)) > 0) {
        // A short write counts as a failure and ends the loop.
        copied = write(target, buffer, static_cast<std::size_t>(got)) == got;
    }
    if (got < 0) copied = false;
    close(source);
    // Some write errors are reported only by close, so its result counts too.
    if (target >= 0 && close(target) != 0) copied = false;
    return copied ? 0 : -1;
}

int plat_system_temp_dir(char* buffer, std::size_t size) {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. Below, "/var/tmp/" loses its slash but "/" stays.
    std::string text = dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // The terminating null needs room too: "/tmp" takes a buffer of 5.
    if (text.size() + 1 > size) return -1;
    std::snprintf(buffer, size, "%s", text.c_str());
    return 0;
}

void plat_sleep_ms(int milliseconds) {
    // 1500 gives 1 second and 500000000 nanoseconds.
    struct timespec remaining = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left, so each further round sleeps only the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}
