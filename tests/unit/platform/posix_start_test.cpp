// How plat_run starts a child on POSIX: the program search along PATH and
// the signal dispositions the child inherits.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "tests/unit/platform/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Sets PATH for one test and restores it afterwards.
class PathGuard {
   public:
    explicit PathGuard(const std::string& path) {
        if (const char* old = std::getenv("PATH")) saved_ = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~PathGuard() {
        if (saved_) {
            setenv("PATH", saved_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

   private:
    std::optional<std::string> saved_;
};

// A shell script that exits with the code, made executable or not.
void write_script(const fs::path& path, int code, bool executable) {
    ASSERT_TRUE(write_file(path, "#!/bin/sh\nexit " + std::to_string(code) + "\n"));
    chmod(path.c_str(), executable ? 0755 : 0644);
}

plat_run_result run_named(const char* program) {
    char* argv[] = {const_cast<char*>(program), nullptr};
    plat_run_result result;
    plat_run(program, argv, &result);
    return result;
}

TEST(PlatRunSearch, GoesOnPastWhatCannotBeRunAndStopsAtTheFirstProgram) {
    ScratchDir scratch;
    // missing_here is never made.
    for (const char* dir : {"not_runnable", "first", "second"}) {
        fs::create_directory(scratch.path() / dir);
    }
    // A directory of the program's name is no program either.
    fs::create_directory(scratch.path() / "not_runnable" / "velk_tool_dir");
    write_script(scratch.path() / "not_runnable" / "velk_tool", 9, false);
    write_script(scratch.path() / "first" / "velk_tool", 4, true);
    write_script(scratch.path() / "second" / "velk_tool", 5, true);
    PathGuard path(scratch.name("missing_here") + ":" + scratch.name("not_runnable") + ":" +
                   scratch.name("first") + ":" + scratch.name("second"));

    plat_run_result result = run_named("velk_tool");
    EXPECT_EQ(result.started, 1);
    EXPECT_EQ(result.exit_code, 4);
    EXPECT_EQ(run_named("velk_tool_dir").started, 0);
    EXPECT_EQ(run_named("").started, 0);
}

TEST(PlatRunSearch, AnEmptyPathElementIsTheCurrentDirectory) {
    ScratchDir scratch;
    CurrentDirGuard here;
    write_script(scratch.path() / "velk_tool", 6, true);
    fs::current_path(scratch.path());
    for (const char* path : {":/velk-absent-dir", "/velk-absent-dir:", "/velk-absent-dir::/x"}) {
        PathGuard guard(path);
        plat_run_result result = run_named("velk_tool");
        EXPECT_EQ(result.started, 1) << path;
        EXPECT_EQ(result.exit_code, 6) << path;
    }
    // Without an empty element the current directory is not searched.
    PathGuard guard("/velk-absent-dir");
    EXPECT_EQ(run_named("velk_tool").started, 0);
}

// Runs sh, which sends itself the interrupt and then exits with 5 if it
// is still there.
plat_run_result interrupt_itself() {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("kill -INT $$; exit 5"), nullptr};
    plat_run_result result;
    plat_run("/bin/sh", argv, &result);
    return result;
}

TEST(PlatRunSignals, AnIgnoredInterruptStaysIgnoredInTheChild) {
    struct sigaction ignore = {}, saved = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &saved);
    plat_run_result result = interrupt_itself();
    sigaction(SIGINT, &saved, nullptr);
    EXPECT_EQ(result.started, 1);
    EXPECT_EQ(result.exit_code, 5);
    EXPECT_EQ(result.interrupted, 0);
}

// In a process of its own, since the handler stays: with this process's
// handler installed, the child's interrupt ends the child and nothing is
// recorded here (the handler did not run on the child's behalf).
int check_handled_interrupt_is_default_in_the_child() {
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGINT, &defaults, nullptr);
    if (plat_interrupt_setup() != 1) return 1;
    plat_run_result result = interrupt_itself();
    if (result.started != 1 || result.interrupted != 1 || result.exit_code == 5) return 2;
    return plat_interrupt_pending() == 0 ? 0 : 3;
}

TEST(PlatRunSignals, TheChildTakesTheDefaultForAHandledInterrupt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(check_handled_interrupt_is_default_in_the_child()),
                testing::ExitedWithCode(0), "");
}

}  // namespace

#endif  // _WIN32
