// The jobserver on POSIX: the descriptor pair make 4.3 hands down and the
// named pipe of make 4.4, a token pipe made here standing in for make's.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/jobserver.h"
#include "platform/platform.h"
#include "tests/unit/platform/scratch_dir.h"

namespace {

// make's side of a descriptor-pair jobserver: a pipe holding the free tokens.
class TokenPipe {
   public:
    explicit TokenPipe(const std::string& tokens) {
        EXPECT_EQ(pipe(fds_), 0);
        put(tokens);
    }
    ~TokenPipe() {
        close_read();
        close_write();
    }
    TokenPipe(const TokenPipe&) = delete;
    TokenPipe& operator=(const TokenPipe&) = delete;

    int read_fd() const { return fds_[0]; }
    int write_fd() const { return fds_[1]; }
    plat_jobserver_place place() const { return {PLAT_JOBSERVER_PIPE, fds_[0], fds_[1], nullptr}; }

    void put(const std::string& tokens) const {
        EXPECT_EQ(write(fds_[1], tokens.data(), tokens.size()),
                  static_cast<ssize_t>(tokens.size()));
    }
    // Every token that is free now, in the order the pipe holds them.
    std::string drain() const {
        int flags = fcntl(fds_[0], F_GETFL);
        fcntl(fds_[0], F_SETFL, flags | O_NONBLOCK);
        std::string tokens;
        char c;
        while (read(fds_[0], &c, 1) == 1) tokens += c;
        fcntl(fds_[0], F_SETFL, flags);
        return tokens;
    }
    void close_read() { close_fd(&fds_[0]); }
    void close_write() { close_fd(&fds_[1]); }

   private:
    static void close_fd(int* fd) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    int fds_[2] = {-1, -1};
};

// Ends a wait that would otherwise never end, with a token the test does
// not expect, so that a fault shows as a failed check and not as a hang.
class Watchdog {
   public:
    explicit Watchdog(int write_fd)
        : thread_([this, write_fd] {
              for (int i = 0; i < 500 && !done_; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              if (!done_) {
                  char late = 'W';
                  (void)!write(write_fd, &late, 1);
              }
          }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

   private:
    volatile bool done_ = false;
    std::thread thread_;
};

TEST(PlatJobserverPosix, TakesAndGivesBackTheTokensOfADescriptorPair) {
    TokenPipe make("ab");
    int make_flags = fcntl(make.read_fd(), F_GETFL);
    plat_jobserver_place place = make.place();
    plat_jobserver* server = plat_jobserver_open(&place);
    ASSERT_NE(server, nullptr);

    unsigned char first = 0, second = 0, none = 0;
    EXPECT_EQ(plat_jobserver_take(server, 0, &first), 1);
    EXPECT_EQ(plat_jobserver_take(server, 0, &second), 1);
    EXPECT_EQ(plat_jobserver_take(server, 0, &none), 0);  // does not block
    EXPECT_EQ(std::string() + char(first) + char(second), "ab");
    // The description make shares with every client keeps its flags.
    EXPECT_EQ(fcntl(make.read_fd(), F_GETFL), make_flags);

    EXPECT_EQ(plat_jobserver_give(server, second), 0);
    EXPECT_EQ(plat_jobserver_give(server, first), 0);
    plat_jobserver_close(server);
    EXPECT_EQ(make.drain(), "ba");
    // Closing leaves make's descriptors open.
    EXPECT_NE(fcntl(make.read_fd(), F_GETFD), -1);
    EXPECT_NE(fcntl(make.write_fd(), F_GETFD), -1);
}

TEST(PlatJobserverPosix, TakesAndGivesBackTheTokensOfANamedPipe) {
    ScratchDir scratch;
    std::string path = scratch.name("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // make keeps the pipe open for reading and writing while it runs.
    int make = open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(make, 0);
    ASSERT_EQ(write(make, "++", 2), 2);

    plat_jobserver_place place = {PLAT_JOBSERVER_FIFO, -1, -1, path.c_str()};
    plat_jobserver* server = plat_jobserver_open(&place);
    ASSERT_NE(server, nullptr);
    unsigned char token = 0;
    EXPECT_EQ(plat_jobserver_take(server, 0, &token), 1);
    EXPECT_EQ(token, '+');
    EXPECT_EQ(plat_jobserver_take(server, 1, &token), 1);
    EXPECT_EQ(plat_jobserver_take(server, 0, &token), 0);
    EXPECT_EQ(plat_jobserver_give(server, '+'), 0);
    EXPECT_EQ(plat_jobserver_give(server, '+'), 0);
    plat_jobserver_close(server);

    char back[4] = {};
    EXPECT_EQ(read(make, back, sizeof back), 2);
    EXPECT_EQ(std::string(back), "++");
    close(make);
}

TEST(PlatJobserverPosix, RefusesPlacesThatAreNoJobserver) {
    ScratchDir scratch;
    TokenPipe make("+");
    std::string file = scratch.name("plain");
    ASSERT_TRUE(write_file(file));
    int plain = open(file.c_str(), O_RDWR);
    ASSERT_GE(plain, 0);
    int closed = dup(make.read_fd());
    close(closed);
    std::string missing = scratch.name("missing");

    struct place_case {
        const char* what;
        plat_jobserver_place place;
    };
    const place_case cases[] = {
        {"closed read descriptor", {PLAT_JOBSERVER_PIPE, closed, make.write_fd(), nullptr}},
        {"closed write descriptor", {PLAT_JOBSERVER_PIPE, make.read_fd(), closed, nullptr}},
        {"negative descriptor", {PLAT_JOBSERVER_PIPE, -1, make.write_fd(), nullptr}},
        {"regular file", {PLAT_JOBSERVER_PIPE, plain, plain, nullptr}},
        {"ends swapped", {PLAT_JOBSERVER_PIPE, make.write_fd(), make.read_fd(), nullptr}},
        {"named pipe missing", {PLAT_JOBSERVER_FIFO, -1, -1, missing.c_str()}},
        {"named pipe is a file", {PLAT_JOBSERVER_FIFO, -1, -1, file.c_str()}},
        {"named pipe without name", {PLAT_JOBSERVER_FIFO, -1, -1, ""}},
        {"semaphore", {PLAT_JOBSERVER_SEMAPHORE, -1, -1, "gmake_semaphore_1"}},
    };
    for (const place_case& each : cases) {
        EXPECT_EQ(plat_jobserver_open(&each.place), nullptr) << each.what;
    }
    close(plain);
    EXPECT_EQ(make.drain(), "+");  // nothing was taken on the way
}

TEST(PlatJobserverPosix, WaitEndsWithATokenThatComesLater) {
    TokenPipe make("");
    plat_jobserver_place place = make.place();
    plat_jobserver* server = plat_jobserver_open(&place);
    ASSERT_NE(server, nullptr);
    std::thread other_job([&make] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        make.put("t");
    });
    unsigned char token = 0;
    EXPECT_EQ(plat_jobserver_take(server, 1, &token), 1);
    EXPECT_EQ(token, 't');
    other_job.join();
    plat_jobserver_close(server);
}

// A child that has ended ends the wait without a token, and stays there to
// be waited for: whether it ended before the wait or during it.
TEST(PlatJobserverPosix, WaitEndsWhenAChildEnds) {
    TokenPipe make("");
    plat_jobserver_place place = make.place();
    plat_jobserver* server = plat_jobserver_open(&place);
    ASSERT_NE(server, nullptr);
    for (int delay_ms : {0, 50}) {
        pid_t child = fork();
        if (child == 0) {
            usleep(static_cast<useconds_t>(delay_ms) * 1000);
            _exit(7);
        }
        if (delay_ms == 0) {
            siginfo_t info = {};
            waitid(P_PID, child, &info, WEXITED | WNOWAIT);  // ended before the wait
        }
        unsigned char token = 0;
        {
            Watchdog watchdog(make.write_fd());
            EXPECT_EQ(plat_jobserver_take(server, 1, &token), 0) << "ended after " << delay_ms;
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, WNOHANG), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
        make.drain();
    }
    plat_jobserver_close(server);
}

// An interrupt ends the wait; run in a process of its own, since the
// recorded interrupt stays for the rest of the process.
int check_interrupt_ends_the_wait() {
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGINT, &defaults, nullptr);
    if (plat_interrupt_setup() != 1) return 10;
    TokenPipe make("");
    plat_jobserver_place place = make.place();
    plat_jobserver* server = plat_jobserver_open(&place);
    if (server == nullptr) return 11;
    pthread_t waiter = pthread_self();
    std::thread user([waiter] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pthread_kill(waiter, SIGINT);
    });
    unsigned char token = 0;
    int taken = 0;
    {
        Watchdog watchdog(make.write_fd());
        taken = plat_jobserver_take(server, 1, &token);
    }
    user.join();
    if (taken != 0) return 12;
    if (plat_interrupt_pending() != 1) return 13;
    // Once recorded, the interrupt ends every later wait at once.
    if (plat_jobserver_take(server, 1, &token) != 0) return 14;
    plat_jobserver_close(server);
    return 0;
}

TEST(PlatJobserverPosix, AnInterruptEndsTheWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(check_interrupt_ends_the_wait()), testing::ExitedWithCode(0), "");
}

TEST(PlatJobserverPosix, APipeWithoutWritersHasFailed) {
    TokenPipe make("");
    plat_jobserver_place place = make.place();
    plat_jobserver* server = plat_jobserver_open(&place);
    ASSERT_NE(server, nullptr);
    make.close_write();  // make has gone, and so has the client's write end
    unsigned char token = 0;
    EXPECT_EQ(plat_jobserver_take(server, 0, &token), -1);
    EXPECT_EQ(plat_jobserver_take(server, 1, &token), -1);
    plat_jobserver_close(server);
}

}  // namespace

#endif  // _WIN32
