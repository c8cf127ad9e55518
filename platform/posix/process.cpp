// Child processes on POSIX.
//
// The stop signals (stop_signals.h) are recorded by their handler and passed
// on by it at once to every running child, which is watched from just
// before its start until it has ended. The wait for a child is therefore one
// blocking system call: a stop signal that arrives at any moment reaches the
// children while the wait goes on (the call returns early and is made
// again), and one that came before the start is passed on as the child
// starts. No SIGCHLD handler nor signal mask is needed.
//
// The wait finds the child that ended without reaping it first (WNOWAIT),
// stops watching it, and only then reaps it: a pid that is given back to
// the system is never signalled again.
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
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/child_start.h"
#include "platform/posix/native_name.h"
#include "platform/posix/stop_signals.h"

namespace {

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

// Blocks until a child has ended, the given one or (pid -1) any, and tells
// which, leaving it unreaped; -1 when none can be waited for.
pid_t wait_unreaped(pid_t pid) {
    for (;;) {
        siginfo_t info = {};
        int waited = pid > 0 ? waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT)
                             : waitid(P_ALL, 0, &info, WEXITED | WNOWAIT);
        // Interrupted by a stop signal: the handler has passed it on.
        if (waited < 0 && errno == EINTR) continue;
        return waited == 0 ? info.si_pid : -1;
    }
}

// Reaps the ended child; its status, or 0 when it cannot be had.
int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    return status;
}

}  // namespace

void plat_run(const char* program, char* const argv[], plat_run_result* result) {
    *result = plat_run_result{};
    native_name native(program);
    stop_watch watch;
    if (!native.fits()) return;
    stop_signals_watch(&watch);
    const child_setup setup = {nullptr, -1, -1};
    pid_t child = child_start(native.c_str(), argv, &setup);
    if (child < 0) {
        stop_signals_unwatch(&watch);
        return;
    }
    stop_signals_started(&watch, child);
    result->started = 1;
    pid_t ended = wait_unreaped(child);
    stop_signals_unwatch(&watch);
    if (ended != child) {
        result->started = 0;
        return;
    }
    fill_result(reap(child), result);
}

// ---- children side by side ----------------------------------------------------

struct plat_child {
    pid_t pid;
    stop_watch watch;  // the stop signals it has been given
    bool interrupted;  // plat_child_interrupt gave it the interrupt
    int output_fd;     // the collectors, or -1 (one collector for both: error_fd -1)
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
    native_name program(request->program);
    native_name work_dir(request->work_dir != nullptr ? request->work_dir : "");
    if (!program.fits() || (request->work_dir != nullptr && !work_dir.fits())) return nullptr;
    // The place in the list of running children is made before the child
    // starts: a failure to get memory once it runs would end velk with a
    // child that nothing waits for, whose command file the clean-up deletes.
    running_children.reserve(running_children.size() + 1);
    auto* child = new (std::nothrow) plat_child{-1, {}, false, -1, -1, {}, {}};
    if (child == nullptr) return nullptr;
    stop_signals_watch(&child->watch);
    if (request->collect) {
        child->output_fd = new_collector();
        if (!output_and_error_shared()) child->error_fd = new_collector();
    }

    const child_setup setup = {request->work_dir != nullptr ? work_dir.c_str() : nullptr,
                               child->output_fd,
                               child->error_fd >= 0 ? child->error_fd : child->output_fd};
    child->pid = child_start(program.c_str(), request->argv, &setup);
    if (child->pid < 0) {
        stop_signals_unwatch(&child->watch);
        close_collectors(child);
        delete child;
        return nullptr;
    }
    stop_signals_started(&child->watch, child->pid);
    running_children.push_back(child);
    return child;
}

plat_child* plat_child_wait_any(plat_run_result* result) {
    *result = plat_run_result{};
    if (running_children.empty()) return nullptr;
    // With one child running the wait names it; with several it takes any,
    // and a child that is none of them (never one velk starts) leaves it to
    // the first of its own.
    pid_t pid = wait_unreaped(running_children.size() == 1 ? running_children.front()->pid : -1);
    auto is_it = [pid](const plat_child* child) { return child->pid == pid; };
    auto found = std::find_if(running_children.begin(), running_children.end(), is_it);
    if (pid > 0 && found == running_children.end()) {
        pid = wait_unreaped(running_children.front()->pid);
        found = std::find_if(running_children.begin(), running_children.end(), is_it);
    }
    // A child that cannot be waited for (never ours any more) counts as
    // ended without a status.
    if (found == running_children.end()) found = running_children.begin();
    plat_child* ended = *found;
    running_children.erase(found);
    stop_signals_unwatch(&ended->watch);
    int status = pid == ended->pid ? reap(ended->pid) : 0;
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

long plat_process_id() {
    return static_cast<long>(getpid());
}

int plat_stream_is_regular(FILE* stream) {
    struct stat st;
    return fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

int plat_descriptors_free(int wanted) {
    if (wanted <= 0) return 1;
    // Asked by taking them, the lowest free numbers as files would, and
    // giving them back; without memory to note them, the answer is no.
    int* taken = new (std::nothrow) int[static_cast<std::size_t>(wanted)];
    if (taken == nullptr) return 0;
    int count = 0;
    taken[0] = open("/", O_RDONLY | O_CLOEXEC);
    if (taken[0] >= 0) count = 1;
    while (count > 0 && count < wanted) {
        int next = fcntl(taken[0], F_DUPFD_CLOEXEC, 0);
        if (next < 0) break;
        taken[count++] = next;
    }
    bool enough = count == wanted;
    for (int i = 0; i < count; ++i) close(taken[i]);
    delete[] taken;
    return enough ? 1 : 0;
}

long long plat_monotonic_us() {
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
