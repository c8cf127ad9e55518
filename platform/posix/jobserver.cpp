// make's jobserver on POSIX: a pipe of token bytes, handed down as two
// descriptors or opened by the path of a named pipe.
//
// A token is read without ever blocking in read(): the client reads through
// a file description of its own, opened non-blocking, so that a token some
// other client takes between the poll and the read makes the read fail with
// EAGAIN instead of sleeping until the next token. (The descriptors make
// hands down share one file description with make and every other client;
// changing its flags would change theirs.) The waiting is done in ppoll with
// the stop signals and the end of a child unblocked, so any of them wakes it.
#include "platform/jobserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "platform/posix/native_name.h"
#include "platform/posix/stop_signals.h"

struct plat_jobserver {
    int read_fd;  // this client's own, non-blocking
    int write_fd;
    bool own_write;  // write_fd was opened here (the named pipe)
};

namespace {

bool is_pipe(int fd) {
    struct stat status = {};
    return fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

// Whether the descriptor is open, a pipe, and open for the given access.
bool usable_descriptor(int fd, bool for_reading) {
    if (fd < 0) return false;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || !is_pipe(fd)) return false;
    int access = flags & O_ACCMODE;
    return access == O_RDWR || access == (for_reading ? O_RDONLY : O_WRONLY);
}

// A file description of our own for the read side of an inherited pipe.
// Where /proc does not offer one, an inherited description that is already
// non-blocking (make 4.3 makes it so) is used as it is.
int own_read_descriptor(int inherited) {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", inherited);
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        if (is_pipe(fd)) return fd;
        close(fd);
        return -1;
    }
    if ((fcntl(inherited, F_GETFL) & O_NONBLOCK) != 0) return dup(inherited);
    return -1;
}

plat_jobserver* open_pipe(int read_fd, int write_fd) {
    if (!usable_descriptor(read_fd, true) || !usable_descriptor(write_fd, false)) return nullptr;
    int own = own_read_descriptor(read_fd);
    if (own < 0) return nullptr;
    fcntl(own, F_SETFD, FD_CLOEXEC);
    return new plat_jobserver{own, write_fd, false};
}

plat_jobserver* open_fifo(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    // Open for reading and writing: one description serves both ways, and
    // the open neither blocks nor depends on make's end being open.
    native_name native(path);
    int fd = open(native.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (!is_pipe(fd)) {
        close(fd);
        return nullptr;
    }
    return new plat_jobserver{fd, fd, true};
}

// 1 with a token, 0 when none is there now, -1 when the pipe has failed.
int read_token(plat_jobserver* server, unsigned char* token) {
    for (;;) {
        ssize_t got = read(server->read_fd, token, 1);
        if (got == 1) return 1;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return -1;  // the end of the pipe: every writer has gone
    }
}

// Whether a child of this program has ended and waits to be waited for.
bool child_has_ended() {
    siginfo_t info = {};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

void do_nothing(int) {}

// The end of a child interrupts ppoll only when SIGCHLD has a handler: with
// the default action the signal is discarded. Another handler, or ignoring
// it, is left as it is.
void ensure_child_handler() {
    struct sigaction current = {};
    sigaction(SIGCHLD, nullptr, &current);
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) return;
    struct sigaction action = {};
    action.sa_handler = do_nothing;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

int wait_for_token(plat_jobserver* server, unsigned char* token) {
    ensure_child_handler();
    sigset_t blocked, original;
    sigemptyset(&blocked);
    stop_signals_add(&blocked);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, &original);
    sigset_t waiting = original;
    for (int stop : stop_signals) sigdelset(&waiting, stop);
    sigdelset(&waiting, SIGCHLD);

    int result = 0;
    for (;;) {
        // With both signals blocked, nothing that happens from here on is
        // missed: what came before is seen by these checks, what comes
        // after is pending and ends the ppoll at once.
        if (plat_interrupt_pending() || child_has_ended()) break;
        result = read_token(server, token);
        if (result != 0) break;
        struct pollfd ready = {server->read_fd, POLLIN, 0};
        int polled = ppoll(&ready, 1, nullptr, &waiting);
        if (polled < 0) {
            result = errno == EINTR ? 0 : -1;
            break;
        }
        // Readable or at its end: the read says which. Another client may
        // have taken the token meanwhile; then round again.
        if ((ready.revents & POLLNVAL) != 0) {
            result = -1;
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &original, nullptr);
    return result;
}

}  // namespace

plat_jobserver* plat_jobserver_open(const plat_jobserver_place* place) {
    switch (place->kind) {
        case PLAT_JOBSERVER_PIPE:
            return open_pipe(place->read_fd, place->write_fd);
        case PLAT_JOBSERVER_FIFO:
            return open_fifo(place->name);
        default:
            return nullptr;  // a semaphore is Windows' form
    }
}

int plat_jobserver_take(plat_jobserver* server, int wait, unsigned char* token) {
    if (!wait) return read_token(server, token);
    return wait_for_token(server, token);
}

int plat_jobserver_give(plat_jobserver* server, unsigned char token) {
    for (;;) {
        ssize_t put = write(server->write_fd, &token, 1);
        if (put == 1) return 0;
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Only a pipe that is full refuses a byte; wait until it is not.
            struct pollfd room = {server->write_fd, POLLOUT, 0};
            if (poll(&room, 1, -1) < 0 && errno != EINTR) return -1;
            continue;
        }
        return -1;
    }
}

void plat_jobserver_close(plat_jobserver* server) {
    if (server == nullptr) return;
    close(server->read_fd);
    if (server->own_write && server->write_fd != server->read_fd) close(server->write_fd);
    delete server;
}
