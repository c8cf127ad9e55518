// Child processes on POSIX.
//
// The stop signals (stop_signals.h) are only recorded by their handler.
// While a child runs, they and SIGCHLD are blocked and the wait sleeps in
// sigsuspend, so a stop signal that arrives at any moment wakes the wait: it
// is passed on to the child (which has not received it when only this
// process was signalled) and the wait goes on until the child has ended.
// Children that run side by side are waited for the same way, all at once:
// each recorded stop signal reaches every one of them.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <new>
#include <string>
#include <vector>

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
constexpr int HANDLED_COUNT = static_cast<int>(std::size(handled));

// Blocks the stop signals and SIGCHLD; *original receives the mask before.
void block_handled(sigset_t* original) {
    sigset_t blocked;
    sigemptyset(&blocked);
    stop_signals_add(&blocked);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, original);
}

// The mask to sleep with in sigsuspend: the original one with the handled
// signals let through.
sigset_t waiting_mask(const sigset_t& original) {
    sigset_t waiting = original;
    for (int signal_number : handled) sigdelset(&waiting, signal_number);
    return waiting;
}

// How a child ended, as plat_run reports it.
void fill_result(int status, plat_run_result* result) {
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

}  // namespace

void plat_run(const char* program, char* const argv[], plat_run_result* result) {
    *result = plat_run_result{};
    install_child_handler();

    sigset_t original;
    block_handled(&original);

    native_name native(program);
    const child_setup setup = {&original, handled, HANDLED_COUNT, nullptr, -1, -1};
    pid_t child = native.fits() ? child_start(native.c_str(), argv, &setup) : -1;
    if (child < 0) {
        sigprocmask(SIG_SETMASK, &original, nullptr);
        return;
    }
    result->started = 1;

    const sigset_t waiting = waiting_mask(original);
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
    fill_result(status, result);
}

// ---- children side by side ----------------------------------------------------

struct plat_child {
    pid_t pid;
    stop_passed passed;  // the stop signals it has been given
    bool interrupted;    // plat_child_interrupt gave it the interrupt
    int output_fd;       // the collectors, or -1 (one collector for both: error_fd -1)
    int error_fd;
    std::string output;
    std::string error;
};

namespace {

std::vector<plat_child*> running_children;

// A file in memory that the child writes and this process reads once the
// child has ended, so that a child never waits for a reader. Where memory
// files are not offered, an unnamed file in the temporary directory.
int new_collector() {
    int fd = memfd_create("velk-output", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    FILE* file = std::tmpfile();
    if (file == nullptr) return -1;
    fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    return fd;
}

void read_collector(int& fd, std::string* text) {
    if (fd < 0) return;
    if (lseek(fd, 0, SEEK_SET) == 0) {
        char buffer[8192];
        ssize_t got = 0;
        while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0) text->append(buffer, static_cast<size_t>(got));
        }
    }
    close(fd);
    fd = -1;
}

// Whether this process's standard output and error are one and the same
// file (a terminal, a pipe, or one file for both).
bool output_and_error_shared() {
    struct stat output = {}, error = {};
    if (fstat(1, &output) != 0 || fstat(2, &error) != 0) return false;
    return output.st_dev == error.st_dev && output.st_ino == error.st_ino;
}

void close_collectors(plat_child* child) {
    if (child->output_fd >= 0) close(child->output_fd);
    if (child->error_fd >= 0) close(child->error_fd);
    child->output_fd = child->error_fd = -1;
}

}  // namespace

plat_child* plat_child_start(const plat_child_request* request) {
    install_child_handler();
    native_name program(request->program);
    native_name work_dir(request->work_dir != nullptr ? request->work_dir : "");
    if (!program.fits() || (request->work_dir != nullptr && !work_dir.fits())) return nullptr;
    // The place in the list of running children is made before the child
    // starts: a failure to get memory once it runs would end velk with a
    // child that nothing waits for, whose command file the clean-up deletes.
    running_children.reserve(running_children.size() + 1);
    auto* child = new (std::nothrow) plat_child{-1, {}, false, -1, -1, {}, {}};
    if (child == nullptr) return nullptr;
    if (request->collect) {
        child->output_fd = new_collector();
        if (!output_and_error_shared()) child->error_fd = new_collector();
    }

    sigset_t original;
    block_handled(&original);
    const child_setup setup = {&original,
                               handled,
                               HANDLED_COUNT,
                               request->work_dir != nullptr ? work_dir.c_str() : nullptr,
                               child->output_fd,
                               child->error_fd >= 0 ? child->error_fd : child->output_fd};
    child->pid = child_start(program.c_str(), request->argv, &setup);
    sigprocmask(SIG_SETMASK, &original, nullptr);
    if (child->pid < 0) {
        close_collectors(child);
        delete child;
        return nullptr;
    }
    running_children.push_back(child);
    return child;
}

plat_child* plat_child_wait_any(plat_run_result* result) {
    *result = plat_run_result{};
    if (running_children.empty()) return nullptr;
    sigset_t original;
    block_handled(&original);
    const sigset_t waiting = waiting_mask(original);
    plat_child* ended = nullptr;
    int status = 0;
    while (ended == nullptr) {
        for (plat_child* child : running_children) stop_signals_pass_on(child->pid, &child->passed);
        for (plat_child* child : running_children) {
            pid_t done = waitpid(child->pid, &status, WNOHANG);
            // A child that cannot be waited for (never ours any more) counts
            // as ended without a status.
            if (done == child->pid || (done < 0 && errno != EINTR)) {
                if (done < 0) status = 0;
                ended = child;
                break;
            }
        }
        if (ended == nullptr) sigsuspend(&waiting);
    }
    sigprocmask(SIG_SETMASK, &original, nullptr);
    running_children.erase(std::find(running_children.begin(), running_children.end(), ended));
    result->started = 1;
    fill_result(status, result);
    read_collector(ended->output_fd, &ended->output);
    read_collector(ended->error_fd, &ended->error);
    return ended;
}

void plat_child_output(const plat_child* child, const char** output, std::size_t* output_size,
                       const char** error, std::size_t* error_size) {
    *output = child->output.data();
    *output_size = child->output.size();
    *error = child->error.data();
    *error_size = child->error.size();
}

void plat_child_interrupt(plat_child* child) {
    if (child->interrupted) return;
    kill(child->pid, SIGINT);
    child->interrupted = true;
}

void plat_child_release(plat_child* child) {
    close_collectors(child);
    delete child;
}

void plat_write_raw(FILE* stream, const char* data, std::size_t size) {
    std::fwrite(data, 1, size, stream);
}

int plat_processor_count() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return CPU_COUNT(&allowed);
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

long long plat_monotonic_us() {
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
