// Children side by side on POSIX: started without waiting, collected in the
// order they end, with their output, in their own working directory, and
// interrupted one by one.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/capture.h"
#include "platform/platform.h"
#include "tests/unit/platform/scratch_dir.h"

namespace {

// /bin/sh -c with the script, started; null when it cannot be.
plat_child* start_shell(const char* script, const char* work_dir = nullptr, int collect = 1) {
    // The casts only drop const to fit the char* vector. The script is a single word after -c, so
    // sh parses it whole.
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script),
                    nullptr};
    const plat_child_request request = {"/bin/sh", argv, work_dir, collect};
    return plat_child_start(&request);
}

// Copies one stream by pointer and length into a string of its own, so the text stays usable after
// the child is released.
std::string output_of(const plat_child* child, bool error = false) {
    const char* output = nullptr;
    const char* errors = nullptr;
    std::size_t output_size = 0, error_size = 0;
    plat_child_output(child, &output, &output_size, &errors, &error_size);
    return error ? std::string(errors, error_size) : std::string(output, output_size);
}

TEST(PlatChildren, EndInTheOrderTheyEndWithTheirOwnStatusAndOutput) {
    // Slow starts first but sleeps 0.3 seconds, so a wait that went by starting order would return
    // it first and fail below.
    plat_child* slow = start_shell("sleep 0.3; echo slow; echo slow-error >&2; exit 4");
    plat_child* fast = start_shell("echo fast; exit 5");
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(fast, nullptr);
    plat_run_result result;
    EXPECT_EQ(plat_child_wait_any(&result), fast);
    EXPECT_EQ(result.exit_code, 5);
    EXPECT_EQ(output_of(fast), "fast\n");
    EXPECT_EQ(plat_child_wait_any(&result), slow);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_code, 4);
    // The streams are joined before comparing, so this holds whether standard error is kept apart
    // or merged behind standard output.
    EXPECT_EQ(output_of(slow) + output_of(slow, true), "slow\nslow-error\n");
    // With both children collected the wait answers null instead of blocking, even though neither
    // has been released yet.
    EXPECT_EQ(plat_child_wait_any(&result), nullptr);
    plat_child_release(fast);
    plat_child_release(slow);
}

// More than a pipe holds: the child never waits for a reader.
TEST(PlatChildren, CollectMoreOutputThanAPipeHolds) {
    plat_child* child =
        start_shell("i=0; while [ $i -lt 20000 ]; do echo line $i; i=$((i+1)); done");
    ASSERT_NE(child, nullptr);
    plat_run_result result;
    ASSERT_EQ(plat_child_wait_any(&result), child);
    EXPECT_EQ(result.exit_code, 0);
    std::string text = output_of(child);
    EXPECT_EQ(text.substr(0, 7), "line 0\n");
    EXPECT_EQ(text.substr(text.size() - 11), "line 19999\n");
    plat_child_release(child);
}

TEST(PlatChildren, RunInTheirOwnDirectoryWhileOursStays) {
    ScratchDir scratch;
    char before[4096];
    ASSERT_EQ(plat_current_dir(before, sizeof before), 0);
    plat_child* child = start_shell("pwd -P", scratch.name().c_str());
    ASSERT_NE(child, nullptr);
    plat_run_result result;
    ASSERT_EQ(plat_child_wait_any(&result), child);
    // pwd -P prints the path with links resolved, and the temporary directory may itself lie
    // behind a link, so the expected name is made canonical too.
    EXPECT_EQ(output_of(child), std::filesystem::canonical(scratch.path()).string() + "\n");
    char after[4096];
    ASSERT_EQ(plat_current_dir(after, sizeof after), 0);
    EXPECT_STREQ(after, before);
    plat_child_release(child);

    // A directory that is not there: the child cannot start.
    EXPECT_EQ(start_shell("exit 0", scratch.name("missing").c_str()), nullptr);
}

TEST(PlatChildren, AnInterruptReachesOnlyTheChildItIsFor) {
    // exec puts sleep in the shell's place, so the interrupt meets the sleeping process itself.
    // Were it missed, other would end first, after 0.2 seconds.
    plat_child* sleeper = start_shell("exec sleep 20", nullptr, 0);
    plat_child* other = start_shell("sleep 0.2; exit 6", nullptr, 0);
    ASSERT_NE(sleeper, nullptr);
    ASSERT_NE(other, nullptr);
    plat_child_interrupt(sleeper);
    plat_run_result result;
    plat_child* first = plat_child_wait_any(&result);
    EXPECT_EQ(first, sleeper);
    EXPECT_TRUE(result.interrupted);
    EXPECT_EQ(plat_child_wait_any(&result), other);
    // The same result is filled again, so the flag set for the sleeper must be cleared by this
    // wait.
    EXPECT_FALSE(result.interrupted);
    EXPECT_EQ(result.exit_code, 6);
    plat_child_release(first);
    plat_child_release(other);
}

TEST(PlatChildren, TheClockGoesOnAndProcessorsAreCounted) {
    long long start = plat_monotonic_us();
    plat_sleep_ms(20);
    // The sleep is 20 ms, but 15000 microseconds pass, which leaves 5 ms for timer and clock to
    // disagree.
    EXPECT_GE(plat_monotonic_us() - start, 15000);
    EXPECT_GE(plat_processor_count(), 1);
}

// Under a limit of open files, the free descriptors are counted as opening
// them would find them, and none stays taken by the asking.
TEST(PlatChildren, FreeDescriptorsAreThoseBelowTheLimit) {
    struct rlimit before = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // A limit just above the fourth free number.
    int lowest = -1, free_seen = 0, fd = 0;
    for (; free_seen < 4; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        if (lowest < 0) lowest = fd;
        ++free_seen;
    }
    struct rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    bool four = plat_descriptors_free(4) != 0;
    bool five = plat_descriptors_free(5) != 0;
    int next = open("/", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    if (next >= 0) close(next);
    EXPECT_TRUE(four);
    EXPECT_FALSE(five);
    EXPECT_EQ(next, lowest);
    EXPECT_TRUE(plat_descriptors_free(0) != 0);
}

}  // namespace

#endif  // _WIN32
