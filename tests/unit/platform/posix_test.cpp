// What only a POSIX system shows: links, devices, signals and /bin/sh.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "tests/unit/platform/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(PlatPosixFiles, LinksAreFollowedOnlyByTheFileStatus) {
    ScratchDir scratch;
    fs::create_directory(scratch.path() / "dir");
    fs::create_directory_symlink(scratch.path() / "dir", scratch.path() / "to_dir");
    fs::create_symlink(scratch.path() / "nothing", scratch.path() / "dangling");
    // Followed, the link is the directory it leads to; taken as an entry, it is neither file nor
    // directory. The dangling link below is missing when followed, yet still there as an entry.
    EXPECT_EQ(plat_file_status(scratch.name("to_dir").c_str()), PLAT_DIRECTORY);
    EXPECT_EQ(plat_entry_status(scratch.name("to_dir").c_str()), PLAT_OTHER);
    EXPECT_EQ(plat_file_status(scratch.name("dangling").c_str()), PLAT_MISSING);
    EXPECT_EQ(plat_entry_status(scratch.name("dangling").c_str()), PLAT_OTHER);
    EXPECT_EQ(plat_file_status("/dev/null"), PLAT_OTHER);

    // Deleting works on the link itself: the name goes and the directory behind it stays.
    EXPECT_EQ(plat_delete_file(scratch.name("to_dir").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(scratch.path() / "dir"));
}

TEST(PlatPosixFiles, ExclusiveCreationRefusesAPlantedLink) {
    ScratchDir scratch;
    fs::path target = scratch.path() / "target";
    // The target does not exist, which is the telling case: an ordinary create would follow the
    // link and make the file at its far end.
    fs::create_symlink(target, scratch.path() / "planted");
    EXPECT_EQ(plat_create_stream(scratch.name("planted").c_str()), nullptr);
    EXPECT_EQ(plat_reserve_name(scratch.name("planted").c_str()), 1);
    EXPECT_FALSE(fs::exists(target));
}

// Runs /bin/sh -c with the script and the further words ($0, $1 ...).
plat_run_result run_shell(const char* script, const char* name = "sh", const char* arg = nullptr) {
    // sh takes the word after the script as $0 and the next as $1, so name goes in twice, once as
    // the program's own argv[0]. A null arg ends the vector early and leaves $1 unset.
    char* argv[] = {const_cast<char*>(name), const_cast<char*>("-c"), const_cast<char*>(script),
                    const_cast<char*>(name), const_cast<char*>(arg),  nullptr};
    plat_run_result result;
    plat_run("/bin/sh", argv, &result);
    return result;
}

TEST(PlatRun, ReportsTheExitCode) {
    for (int code : {0, 7}) {
        std::string script = "exit " + std::to_string(code);
        plat_run_result result = run_shell(script.c_str());
        EXPECT_EQ(result.started, 1);
        EXPECT_EQ(result.exit_code, code);
        EXPECT_EQ(result.interrupted, 0);
        EXPECT_EQ(result.signal, 0);
    }
}

// The shell does the comparing: a word split at its blank or stripped of a quote makes test fail,
// and the exit code is then not 0.
TEST(PlatRun, PassesTheWordsUnchanged) {
    // No shell between: a word with a space and quotes arrives as one.
    plat_run_result result =
        run_shell("test \"$0\" = 'my name' && test \"$1\" = 'a \"b\" c'", "my name", "a \"b\" c");
    EXPECT_EQ(result.started, 1);
    EXPECT_EQ(result.exit_code, 0);
}

TEST(PlatRun, FindsTheProgramAlongPathOrByAWindowsName) {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>("exit 3"),
                    nullptr};
    // The bare name has to be searched for along PATH. The other reaches /bin/sh only if its
    // backslashes are taken as slashes. argv[0] stays "sh" in both rounds, since the program is
    // given apart from the vector.
    for (const char* program : {"sh", "\\bin\\sh"}) {
        plat_run_result result;
        plat_run(program, argv, &result);
        EXPECT_EQ(result.started, 1) << program;
        EXPECT_EQ(result.exit_code, 3) << program;
    }
}

TEST(PlatRun, TellsWhenTheProgramCannotStart) {
    char* argv[] = {const_cast<char*>("absent"), nullptr};
    // The first name fails after a search along PATH, the second names a path in a directory that
    // is not there; both must show as not started.
    for (const char* program : {"velk-absent-program", "/velk-absent-dir/program"}) {
        plat_run_result result;
        plat_run(program, argv, &result);
        EXPECT_EQ(result.started, 0) << program;
    }
}

TEST(PlatRun, TellsTheSignalThatEndedTheChild) {
    // $$ is the shell's own pid, so the child ends by a signal and never reaches an exit code.
    plat_run_result result = run_shell("kill -TERM $$");
    EXPECT_EQ(result.started, 1);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(result.interrupted, 0);
}

TEST(PlatRun, CountsAChildEndedByAnInterruptAsInterrupted) {
    // The child inherits the disposition; an interrupt ignored by whoever
    // started the tests would not end it.
    struct sigaction defaults = {}, saved = {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGINT, &defaults, &saved);
    plat_run_result result = run_shell("kill -INT $$");
    // Put back before the checks, so later tests in this process find the disposition they would
    // have had.
    sigaction(SIGINT, &saved, nullptr);
    EXPECT_EQ(result.started, 1);
    EXPECT_EQ(result.interrupted, 1);
    // An interrupt is told by the interrupted flag alone; unlike SIGTERM above, its number does
    // not appear in signal.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(plat_interrupt_pending(), 0);
}

// The pid the child wrote into the file, 0 while there is none.
pid_t read_pid(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    // getline meets the end of the file when the newline is still missing, so a half-written
    // number counts as none: "123" gives 0, "1234" with its newline gives 1234.
    if (!std::getline(in, line) || in.eof()) return 0;
    return static_cast<pid_t>(std::atol(line.c_str()));
}

// Interrupts this process while a child sleeps; run in a process of its own,
// since the recorded interrupt stays for the rest of the process. Prints what
// went wrong; the exit status says whether anything did.
int check_interrupt_while_a_child_runs() {
    std::string problems;
    {
        ScratchDir scratch;
        std::string pid_file = scratch.name("pid");
        struct sigaction defaults = {};
        // An ignored interrupt would be inherited from whoever started the tests; beginning from
        // the default keeps that out of the check.
        defaults.sa_handler = SIG_DFL;
        sigaction(SIGINT, &defaults, nullptr);
        if (plat_interrupt_setup() != 1) problems += "handler not installed\n";

        // Another process sends the interrupt once the child is running.
        pid_t parent = getpid();
        pid_t sender = fork();
        if (sender == 0) {
            // Polls for at most 1000 times 10 ms, about 10 seconds. The interrupt is sent even if
            // no pid turned up, so plat_run is not left to the full sleep.
            for (int i = 0; i < 1000 && read_pid(pid_file) == 0; ++i) usleep(10000);
            kill(parent, SIGINT);
            // _exit skips the exit handlers and the flushing of stdio buffers that this copy
            // shares with the parent's state at the fork.
            _exit(0);
        }
        auto start = std::chrono::steady_clock::now();
        // The shell writes its pid into the file named by $0, then exec keeps that pid for sleep,
        // so the number read later is the sleeper's.
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                        const_cast<char*>("echo $$ > \"$0\"; exec sleep 30"),
                        const_cast<char*>(pid_file.c_str()), nullptr};
        plat_run_result result;
        plat_run("/bin/sh", argv, &result);
        auto elapsed = std::chrono::steady_clock::now() - start;
        waitpid(sender, nullptr, 0);

        if (result.started != 1) problems += "child not started\n";
        if (result.interrupted != 1) problems += "not marked interrupted\n";
        if (plat_interrupt_pending() != 1) problems += "interrupt not recorded\n";
        // The child would sleep for 30 seconds, so returning within 10 means it was ended and did
        // not run out.
        if (elapsed > std::chrono::seconds(10)) problems += "waited for the child to finish\n";
        pid_t child = read_pid(pid_file);
        if (child == 0) problems += "child wrote no pid\n";
        // Signal 0 delivers nothing and only asks whether the pid exists. ESRCH also shows that
        // the child was reaped, since a zombie would still be found.
        if (child != 0 && !(kill(child, 0) == -1 && errno == ESRCH)) {
            problems += "child still there\n";
            kill(child, SIGKILL);
        }
    }
    std::fputs(problems.c_str(), stderr);
    return problems.empty() ? 0 : 1;
}

TEST(PlatRun, AnInterruptOfThisProcessEndsTheChild) {
    // This style runs the test program afresh for the child, so the check starts without handlers
    // or a recorded interrupt from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches whatever is printed, so the exit code alone decides.
    EXPECT_EXIT(std::exit(check_interrupt_while_a_child_runs()), testing::ExitedWithCode(0), "");
}

}  // namespace

#endif  // _WIN32
