// The jobserver client: what MAKEFLAGS names, and that the tokens a build
// takes all go back.
#include "engine/jobserver.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/capture.h"
#include "platform/platform.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct parse_case {
    const char* makeflags;
    bool named;
    plat_jobserver_kind kind;
    int read_fd;
    int write_fd;
    const char* name;
};

TEST(JobserverParse, reads_every_form_make_writes) {
    const parse_case cases[] = {
        // make 4.3 and the descriptor pair
        {" -j16 --jobserver-auth=3,4", true, PLAT_JOBSERVER_PIPE, 3, 4, ""},
        {"rs -j --jobserver-auth=10,11 -Otarget", true, PLAT_JOBSERVER_PIPE, 10, 11, ""},
        // make 4.1's name of the option
        {"-j4 --jobserver-fds=5,6", true, PLAT_JOBSERVER_PIPE, 5, 6, ""},
        // make 4.4's named pipe, a blank in the path escaped
        {"-j8 --jobserver-auth=fifo:/tmp/GMfifo123", true, PLAT_JOBSERVER_FIFO, -1, -1,
         "/tmp/GMfifo123"},
        {"-j8 --jobserver-auth=fifo:/tmp/my\\ dir/f", true, PLAT_JOBSERVER_FIFO, -1, -1,
         "/tmp/my dir/f"},
        // make on Windows
        {"-j4 --jobserver-auth=gmake_semaphore_4711", true, PLAT_JOBSERVER_SEMAPHORE, -1, -1,
         "gmake_semaphore_4711"},
        // the last one counts
        {"--jobserver-auth=3,4 --jobserver-auth=7,8", true, PLAT_JOBSERVER_PIPE, 7, 8, ""},
        // none, or none usable
        {"", false, PLAT_JOBSERVER_PIPE, -1, -1, ""},
        {"-j4 -k", false, PLAT_JOBSERVER_PIPE, -1, -1, ""},
        {"--jobserver-auth=", false, PLAT_JOBSERVER_PIPE, -1, -1, ""},
        {"--jobserver-auth=3,x", false, PLAT_JOBSERVER_PIPE, -1, -1, ""},
        {"--jobserver-auth=-2,-2", false, PLAT_JOBSERVER_PIPE, -1, -1, ""},
        {"--jobserver-auth=fifo:", false, PLAT_JOBSERVER_PIPE, -1, -1, ""},
        // after "--" come variables, whatever they hold
        {"-j4 -- X=--jobserver-auth=3,4", false, PLAT_JOBSERVER_PIPE, -1, -1, ""},
        {"--jobserver-authx=3,4", false, PLAT_JOBSERVER_PIPE, -1, -1, ""},
    };
    for (const parse_case& each : cases) {
        jobserver_auth auth;
        bool named = jobserver_parse(each.makeflags, &auth);
        EXPECT_EQ(named, each.named) << each.makeflags;
        if (!named || !each.named) continue;
        EXPECT_EQ(auth.kind, each.kind) << each.makeflags;
        if (each.kind == PLAT_JOBSERVER_PIPE) {
            EXPECT_EQ(auth.read_fd, each.read_fd) << each.makeflags;
            EXPECT_EQ(auth.write_fd, each.write_fd) << each.makeflags;
        } else {
            EXPECT_EQ(auth.name, each.name) << each.makeflags;
        }
    }
    jobserver_auth auth;
    EXPECT_FALSE(jobserver_parse(nullptr, &auth));
}

class JobserverTokens : public testing::Test {
   protected:
    void TearDown() override {
        jobserver_disconnect();
        plat_unsetenv("MAKEFLAGS");
    }
};

TEST_F(JobserverTokens, without_a_jobserver_every_tool_is_admitted) {
    plat_unsetenv("MAKEFLAGS");
    jobserver_connect();
    for (int tool = 0; tool < 40; ++tool) EXPECT_EQ(jobserver_acquire(1), 1);
    EXPECT_EQ(jobserver_tokens_held(), 0);
    jobserver_release();

    // Named but not usable: the same.
    plat_setenv("MAKEFLAGS", "-j4 --jobserver-auth=900,901");
    jobserver_connect();
    EXPECT_EQ(jobserver_acquire(1), 1);
    EXPECT_EQ(jobserver_tokens_held(), 0);
}

#ifndef _WIN32
// make's pipe with its free tokens.
struct make_pipe {
    int fds[2] = {-1, -1};
    make_pipe() {
        EXPECT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~make_pipe() {
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
    }
    std::string makeflags() const {
        return "-j3 --jobserver-auth=" + std::to_string(fds[0]) + "," + std::to_string(fds[1]);
    }
    std::string drain() const {
        std::string tokens;
        char c;
        while (read(fds[0], &c, 1) == 1) tokens += c;
        return tokens;
    }
};

// make -j3: two free tokens besides the slot velk itself runs in.
TEST_F(JobserverTokens, takes_tokens_up_to_makes_limit_and_gives_each_back) {
    make_pipe make;
    ASSERT_EQ(write(make.fds[1], "xy", 2), 2);
    plat_setenv("MAKEFLAGS", make.makeflags().c_str());
    jobserver_connect();

    EXPECT_EQ(jobserver_acquire(0), 1);
    EXPECT_EQ(jobserver_acquire(1), 1);
    EXPECT_EQ(jobserver_tokens_held(), 2);
    EXPECT_EQ(jobserver_acquire(0), 0);  // make's -j3 is used up

    jobserver_release();  // one tool ended
    EXPECT_EQ(jobserver_tokens_held(), 1);
    EXPECT_EQ(make.drain(), "y");  // the byte it was
    EXPECT_EQ(write(make.fds[1], "y", 1), 1);

    // However the build ends, every token goes back.
    jobserver_disconnect();
    EXPECT_EQ(jobserver_tokens_held(), 0);
    std::string back = make.drain();
    EXPECT_EQ(back.size(), 2u);
    EXPECT_NE(back.find('x'), std::string::npos);
    EXPECT_EQ(jobserver_acquire(0), 1);  // disconnected: alone again
    jobserver_release();
    EXPECT_EQ(make.drain(), "");
}

TEST_F(JobserverTokens, a_jobserver_that_fails_is_left) {
    make_pipe make;
    ASSERT_EQ(write(make.fds[1], "z", 1), 1);
    plat_setenv("MAKEFLAGS", make.makeflags().c_str());
    jobserver_connect();
    EXPECT_EQ(jobserver_acquire(0), 1);
    EXPECT_EQ(jobserver_tokens_held(), 1);
    // make has gone: no writer is left, and the pipe reports its end.
    close(make.fds[1]);
    make.fds[1] = -1;
    EXPECT_EQ(jobserver_acquire(1), 1);  // admitted, without waiting
    EXPECT_EQ(jobserver_tokens_held(), 0);
    EXPECT_EQ(jobserver_acquire(1), 1);
}
#endif

}  // namespace
