// Runs a piece of engine code in a child process and captures what it writes
// and how it ends, so that a test can compare message lines byte for byte and
// check exit statuses without disturbing the engine state of the test itself.
//
// The child is a GoogleTest death test. On POSIX it is a fork that runs the
// code at once; on Windows it is a new run of the test program that repeats
// the test up to the capture, so whatever a test prepares before a capture
// must hold when it is prepared a second time (test_dir and test_scratch_dir
// allow for that), and files the two share must have names both agree on:
// they live in one directory per run of the test program, whose name the
// children inherit through the environment.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/capture.h"
#include "platform/platform.h"
#include "support/path.h"

struct captured_run {
    int status;  // the exit status; CAPTURE_RETURNED when the code returned
    std::string out;
    std::string err;
};

// Exit status of a child whose code returned instead of leaving the process.
constexpr int CAPTURE_RETURNED = 125;
// Exit status of a child that did not end through exit (a signal).
constexpr int CAPTURE_KILLED = -1;
// Status of a capture whose child never ran the code.
constexpr int CAPTURE_NOT_RUN = -2;

// What else the engine tests see differently on Windows: file names that
// differ only in case name the same file there, and a test that cannot
// work there ends as skipped with its reason.
#ifdef _WIN32
constexpr bool FILE_NAMES_IGNORE_CASE = true;
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
constexpr bool FILE_NAMES_IGNORE_CASE = false;
#define SKIP_ON_WINDOWS(reason) static_cast<void>(reason)
#endif

inline std::string capture_read_all(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    return text;
}

namespace capture_detail {

constexpr const char* RUN_DIR_VARIABLE = "VELK_ENGINE_TEST_DIR";

inline int process_id() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// The run's directory; removed when the process that made it ends (never by
// a child, which may leave through exit too).
struct run_dir {
    std::string name;
    int maker = 0;
    bool inherited = false;

    run_dir() {
        if (const char* given = plat_getenv(RUN_DIR_VARIABLE)) {
            name = given;
            inherited = true;
            return;
        }
        char temp[1024];
        if (plat_system_temp_dir(temp, sizeof temp) != 0) return;
        maker = process_id();
        name = std::string(temp) + "/velk-engine-" + std::to_string(maker);
        remove_tree(name.c_str());
        if (plat_make_dir(name.c_str()) != 0) name.clear();
        plat_setenv(RUN_DIR_VARIABLE, name.c_str());
    }
    ~run_dir() {
        if (!inherited && maker == process_id() && !name.empty()) remove_tree(name.c_str());
    }
};

inline const run_dir& the_run_dir() {
    static const run_dir dir;
    return dir;
}

// The running test's name, fit for a file name.
inline std::string test_name() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "outside";
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

// Numbers the captures of one test, as they come, for their files' names.
inline int next_capture_number() {
    static std::string test;
    static int number = 0;
    std::string now = test_name();
    if (now != test) {
        test = now;
        number = 0;
    }
    return ++number;
}

inline std::string read_text(const std::string& name) {
    std::FILE* file = plat_open_stream(name.c_str(), "r");
    if (file == nullptr) return "";
    std::string text = capture_read_all(file);
    plat_delete_file(name.c_str());
    return text;
}

inline void redirect(int descriptor, const std::string& name) {
    std::FILE* file = plat_open_stream(name.c_str(), "w");
    if (file == nullptr) std::_Exit(CAPTURE_NOT_RUN & 0xff);
#ifdef _WIN32
    _dup2(_fileno(file), descriptor);
#else
    dup2(fileno(file), descriptor);
#endif
    std::fclose(file);
}

// The status in the form the death test hands it over.
inline int exit_status(int raw) {
#ifdef _WIN32
    return raw;
#else
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : CAPTURE_KILLED;
#endif
}

}  // namespace capture_detail

// A directory for the running test (tag tells several apart), made empty for
// it; a child that repeats the test finds the same one as it was.
inline std::string test_scratch_dir(const char* tag = "scratch") {
    const capture_detail::run_dir& run = capture_detail::the_run_dir();
    std::string dir = run.name + "/" + capture_detail::test_name() + "." + tag;
    if (!run.inherited) remove_tree(dir.c_str());
    plat_make_dir(dir.c_str());
    return dir;
}

// Makes a directory a test prepares; 0 also when a child finds it made.
inline int test_dir(const std::string& name) {
    if (plat_make_dir(name.c_str()) == 0) return 0;
    return capture_detail::the_run_dir().inherited &&
                   plat_file_status(name.c_str()) == PLAT_DIRECTORY
               ? 0
               : -1;
}

template <typename Code>
captured_run run_captured(Code code) {
    const std::string base = capture_detail::the_run_dir().name + "/" +
                             capture_detail::test_name() + ".capture" +
                             std::to_string(capture_detail::next_capture_number());
    const std::string out_name = base + ".out";
    const std::string err_name = base + ".err";
    captured_run run{CAPTURE_NOT_RUN, "", ""};
    std::fflush(stdout);
    std::fflush(stderr);
    EXPECT_EXIT(
        {
            capture_detail::redirect(1, out_name);
            capture_detail::redirect(2, err_name);
            code();
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(CAPTURE_RETURNED);
        },
        [&run](int raw) {
            run.status = capture_detail::exit_status(raw);
            return true;
        },
        "");
    run.out = capture_detail::read_text(out_name);
    run.err = capture_detail::read_text(err_name);
    return run;
}
