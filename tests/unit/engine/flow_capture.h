// Runs a piece of engine code in a child process and captures what it writes
// and how it ends, so that a test can compare message lines byte for byte and
// check exit statuses without disturbing the engine state of the test itself.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct captured_run {
    int status;  // the exit status; CAPTURE_RETURNED when the code returned
    std::string out;
    std::string err;
};

// Exit status of a child whose code returned instead of leaving the process.
constexpr int CAPTURE_RETURNED = 125;
// Exit status of a child that did not end through exit (a signal).
constexpr int CAPTURE_KILLED = -1;

inline std::string capture_read_all(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    return text;
}

template <typename Code>
captured_run run_captured(Code code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    pid_t child = fork();
    if (child == 0) {
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        code();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(CAPTURE_RETURNED);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    captured_run run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : CAPTURE_KILLED;
    run.out = capture_read_all(out);
    run.err = capture_read_all(err);
    return run;
}
