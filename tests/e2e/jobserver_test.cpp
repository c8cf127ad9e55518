// velk -j under make's jobserver: however many velk builds make runs at
// once, no more tools run together than make's -j, and every token goes
// back, also after a failed or an interrupted build. The stand-ins log when
// each run starts and ends (VELK_STANDIN_TIMES); the most runs at one moment
// is read from that log.
//
// make 4.3 hands its jobserver down as a pair of descriptors; the named pipe
// of make 4.4 is served here by the test itself, as make would serve it.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/e2e/build_words.h"

namespace {

using JobserverBuilds = E2eFixture;

// Every compile step sleeps this long, so that the builds' tools overlap.
const char* const compile_sleep = "balk=150,tursk=60";

struct times_log {
    int runs = 0;
    int most_at_once = 0;
};

// The runs in the stand-ins' times log and the most that ran at one moment.
times_log read_times(const e2e_sandbox& box, const std::string& file) {
    std::istringstream lines(e2e_read_file(box, file));
    std::vector<std::pair<long long, int>> changes;  // (moment, +1 start / -1 end)
    std::string tool;
    long long start = 0, end = 0;
    times_log log;
    while (lines >> tool >> start >> end) {
        ++log.runs;
        changes.push_back({start, +1});
        changes.push_back({end, -1});
    }
    // At one moment an end comes before a start: the two did not overlap.
    std::sort(changes.begin(), changes.end());
    int running = 0;
    for (const auto& change : changes) {
        running += change.second;
        log.most_at_once = std::max(log.most_at_once, running);
    }
    return log;
}

// Four C sources under a prefix, in the working directory.
words write_sources(const e2e_sandbox& box, const std::string& prefix) {
    words sources;
    for (int i = 1; i <= 4; ++i) {
        std::string name = prefix + std::to_string(i) + ".c";
        e2e_write_file(box, name, "int " + prefix + std::to_string(i) + ";\n");
        sources.push_back(name);
    }
    return sources;
}

TEST_F(JobserverBuilds, MakeNeverRunsMoreToolsThanItsJobs) {
    const std::string make = "/usr/bin/make";
    if (plat_file_status(make.c_str()) != PLAT_REGULAR) GTEST_SKIP() << "no " << make;
    // Four builds, each of four sources with velk -j4: alone they would run
    // sixteen tools at once. The "+" hands make's jobserver down to velk.
    std::string makefile = "all: b1 b2 b3 b4\n";
    for (int build = 1; build <= 4; ++build) {
        std::string prefix = "m" + std::to_string(build) + "_";
        words sources = write_sources(box, prefix);
        makefile += "b" + std::to_string(build) + ":\n\t+" + e2e_velk_binary() + " -j4 -c";
        for (const std::string& source : sources) makefile += " " + source;
        makefile += "\n";
    }
    makefile += ".PHONY: all b1 b2 b3 b4\n";
    e2e_write_file(box, "Makefile", makefile);

    for (int jobs : {3, 6}) {
        std::string times = box.root + "/times-" + std::to_string(jobs);
        e2e_request request;
        request.program = make;
        request.args = {"-j" + std::to_string(jobs), "-s"};
        request.env = {e2e_set("VELK_STANDIN_SLEEP", compile_sleep),
                       e2e_set("VELK_STANDIN_TIMES", times)};
        e2e_result result = e2e_run(box, request);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        // make 4.3 counts its tokens when it ends and says so when any is
        // missing.
        EXPECT_EQ(result.err, "");
        times_log log = read_times(box, times);
        EXPECT_EQ(log.runs, 32);
        EXPECT_LE(log.most_at_once, jobs) << "make -j" << jobs;
        EXPECT_GE(log.most_at_once, 2) << "make -j" << jobs << ": nothing ran side by side";
    }
}

// make 4.4's named pipe, with the tokens a make -j3 has free while it runs
// the builds started here.
class FifoServer {
   public:
    FifoServer(const e2e_sandbox& box, const std::string& tokens) : path_(box.root + "/jobserver") {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        fd_ = open(path_.c_str(), O_RDWR | O_NONBLOCK);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(write(fd_, tokens.data(), tokens.size()), static_cast<ssize_t>(tokens.size()));
    }
    ~FifoServer() { close(fd_); }
    FifoServer(const FifoServer&) = delete;
    FifoServer& operator=(const FifoServer&) = delete;

    e2e_env_change makeflags(int jobs) const {
        return e2e_set("MAKEFLAGS",
                       "-j" + std::to_string(jobs) + " --jobserver-auth=fifo:" + path_);
    }
    // The tokens in the pipe now, taken out.
    std::string drain() const {
        std::string tokens;
        char c;
        while (read(fd_, &c, 1) == 1) tokens += c;
        return tokens;
    }

   private:
    std::string path_;
    int fd_ = -1;
};

TEST_F(JobserverBuilds, BuildsUnderANamedPipeShareItsTokens) {
    // make -j3 running two velk builds: one token is left in the pipe.
    FifoServer make(box, "+");
    std::string times = box.root + "/times";
    std::vector<e2e_running*> builds;
    for (const char* prefix : {"f1_", "f2_"}) {
        e2e_request request;
        request.args = {"-j4", "-c"};
        for (const std::string& source : write_sources(box, prefix)) request.args.push_back(source);
        request.env = {make.makeflags(3), e2e_set("VELK_STANDIN_SLEEP", compile_sleep),
                       e2e_set("VELK_STANDIN_TIMES", times)};
        builds.push_back(e2e_start(box, request));
        ASSERT_NE(builds.back(), nullptr);
    }
    for (e2e_running* build : builds) {
        e2e_result result = e2e_finish(build);
        EXPECT_EQ(result.exit_code, 0) << result.err;
    }
    times_log log = read_times(box, times);
    EXPECT_EQ(log.runs, 16);
    EXPECT_LE(log.most_at_once, 3);
    EXPECT_GE(log.most_at_once, 2);
    EXPECT_EQ(make.drain(), "+");
}

// However a build ends, the tokens it took are back in the pipe.
TEST_F(JobserverBuilds, EveryWayOutGivesTheTokensBack) {
    struct ending {
        const char* what;
        std::vector<e2e_env_change> env;
        std::string interrupt_after;
        int exit_code;
    };
    const std::vector<ending> endings = {
        {"success", {}, "", 0},
        {"a failing source", {e2e_set("VELK_STANDIN_FAIL", "balk:j2=1")}, "", 1},
        {"a tool that cannot run", {e2e_set("VELK_STANDIN_FAIL", "tursk:j3=255")}, "", 2},
        {"a tool interrupted", {e2e_set("VELK_STANDIN_FAIL", "balk:j3=3")}, "", 3},
        // The assembler sleeps until the interrupt has come.
        {"an interrupt", {e2e_set("VELK_STANDIN_SLEEP", "balk=150,tursk=20000")}, "tursk", 3},
    };
    words sources = write_sources(box, "j");
    for (const ending& each : endings) {
        FifoServer make(box, "abc");
        e2e_request request;
        request.args = {"-j4"};
        request.args.insert(request.args.end(), sources.begin(), sources.end());
        request.env = {make.makeflags(4), e2e_set("VELK_STANDIN_SLEEP", compile_sleep)};
        request.env.insert(request.env.end(), each.env.begin(), each.env.end());
        request.interrupt_after = each.interrupt_after;
        e2e_result result = e2e_run(box, request);
        EXPECT_EQ(result.exit_code, each.exit_code) << each.what << "\n" << result.err;
        std::string back = make.drain();
        std::sort(back.begin(), back.end());
        EXPECT_EQ(back, "abc") << each.what;
        plat_delete_file((box.root + "/jobserver").c_str());
    }
}

// Descriptors named in MAKEFLAGS that are not make's pipe (closed, or some
// other file): the build goes on alone, as without make.
TEST_F(JobserverBuilds, AJobserverThatIsNotThereIsLeftAlone) {
    words sources = write_sources(box, "n");
    for (const char* makeflags : {"-j2 --jobserver-auth=57,58", "-j2 --jobserver-auth=0,1",
                                  "--jobserver-auth=fifo:/nonexistent"}) {
        e2e_request request;
        request.args = {"-j4", "-c"};
        request.args.insert(request.args.end(), sources.begin(), sources.end());
        request.env = {e2e_set("MAKEFLAGS", makeflags)};
        e2e_result result = e2e_run(box, request);
        EXPECT_EQ(result.exit_code, 0) << makeflags << "\n" << result.err;
        EXPECT_EQ(result.records.size(), 8u) << makeflags;
    }
}

}  // namespace

#endif  // _WIN32
