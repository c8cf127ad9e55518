// How the control program writes paths into the words it gives the tools,
// and everything else a test sees differently on POSIX and on Windows (line
// ends in files, the name a child sees, how a child ends), so that tests
// state their expectations the same way on every platform.
//
// A name the program forms has the platform's directory separator between
// its parts: a backslash on Windows, a slash on POSIX. A path it builds with
// path_join (the tool path from VELKBIN, absolute names) has that separator
// between all its parts, whichever the user wrote; a temporary name is the
// directory exactly as TMPDIR gives it, the separator unless it ends in one
// of backslash, slash and colon already, and the file name. No expectation
// for POSIX holds a backslash the program wrote.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "platform/platform.h"

// The executable suffix of the programs in a tool directory.
inline std::string e2e_exe_suffix() {
    return plat_exe_suffix();
}

// The directory separator of the names the control program forms.
inline char e2e_separator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

// A path in the platform's form as the control program writes it after
// joining: every slash and backslash the platform's separator.
inline std::string e2e_joined_path(const std::string& native) {
    std::string path = native;
    for (char& c : path) {
        if (c == '/' || c == '\\') c = e2e_separator();
    }
    return path;
}

// The path of a tool in a tool directory (in the platform's form), as the
// control program starts it: no executable suffix, the platform's program
// search adds it.
inline std::string e2e_tool_word(const std::string& tool_dir, const std::string& tool) {
    return e2e_joined_path(tool_dir + "/" + tool);
}

// The name of a file in a directory given by TMPDIR, as the control program
// builds it.
inline std::string e2e_in_dir(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    bool has_separator = last == '\\' || last == '/' || last == ':';
    return has_separator ? dir + name : dir + e2e_separator() + name;
}

// Whether the word is a temporary name in the directory (as given by TMPDIR;
// empty: the current directory) with the extension: "cc", six letters or
// digits of stamp, the extension.
inline bool e2e_is_temp_name(const std::string& word, const std::string& dir,
                             const std::string& extension) {
    std::string prefix = e2e_in_dir(dir, "cc");
    const std::size_t stamp = 6;
    if (word.size() != prefix.size() + stamp + extension.size()) return false;
    if (word.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + stamp; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(word[i]))) return false;
    }
    return word.compare(prefix.size() + stamp, extension.size(), extension) == 0;
}

// ---- what else differs between the platforms ---------------------------------

// A path as the system reports it (the working directory a stand-in logs):
// in the platform's own form, on Windows with a backslash between all parts.
inline std::string e2e_system_path(const std::string& path) {
#ifdef _WIN32
    return e2e_joined_path(path);
#else
    return path;
#endif
}

// The bytes of a text file that the control program writes with these
// lines (a command file, a template information file): on Windows the C
// runtime ends every line with a carriage return and a newline. Standard
// output and error need no such care, since the harness reads them as text.
inline std::string e2e_text_bytes(const std::string& lines) {
#ifdef _WIN32
    std::string bytes;
    for (char c : lines) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
#else
    return lines;
#endif
}

// The argv[0] that a program started with this one sees. On Windows the
// name travels in the command line, and quotes around it are command-line
// syntax that the program's runtime removes.
inline std::string e2e_seen_argv0(const std::string& given) {
#ifdef _WIN32
    bool quoted = given.size() >= 2 && given.front() == '"' && given.back() == '"';
    return quoted ? given.substr(1, given.size() - 2) : given;
#else
    return given;
#endif
}

// How a stand-in ends that raises a signal (VELK_STANDIN_SIGNAL): by that
// signal on POSIX; on Windows, which has no signals to end a process, the C
// runtime's default action for a raised signal ends it with status 3.
struct e2e_end {
    int exit_code;
    int signal;
};
inline e2e_end e2e_end_by_raise(int number) {
#ifdef _WIN32
    (void)number;
    return {3, 0};
#else
    return {0, number};
#endif
}

// The control program's status when a tool ends by raising a signal other
// than the interrupt: 1, a failed tool, where the signal ends the tool; 3 on
// Windows, where the tool's status 3 tells the control program that the
// tool was interrupted.
inline int e2e_status_after_raise() {
#ifdef _WIN32
    return 3;
#else
    return 1;
#endif
}

// Whether a program that has no handler of its own, ended by the interrupt,
// is seen as ended by the interrupt signal (SIGINT). On Windows it ends with
// STATUS_CONTROL_C_EXIT, which the harness reads as SIGINT; Wine's console
// ends it with status 0 instead (tests/e2e/harness_platform.cpp).
bool e2e_interrupt_shows_as_signal();

// The stop signals a program is given from outside (platform.h), by the
// name and the number plat_capture_signal takes, and whether the control
// program ends by the signal itself after its clean-up (otherwise it ends
// with the interrupt's status 3): on POSIX SIGINT and the four others, on
// Windows Ctrl+C, Ctrl+Break and the console's close, logoff and shutdown.
struct e2e_stop {
    std::string name;
    int number;
    bool ends_by_signal;
};
std::vector<e2e_stop> e2e_stop_signals();
// The stop signal a child is given when the control program is given this
// one: the same on POSIX, Ctrl+C for every event on Windows.
inline int e2e_passed_on(int number) {
#ifdef _WIN32
    (void)number;
    return 0;
#else
    return number;
#endif
}
// Keeps the programs this test program starts from now on from writing core
// files (SIGQUIT ends a program with one), which would lie among the files
// a test counts.
void e2e_forbid_core_files();
