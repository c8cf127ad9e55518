// End-to-end test harness: runs the real control program (or a tool
// stand-in) in a fresh directory and captures everything it did.
//
// Each test gets a sandbox, a new directory under the system's temporary
// directory that is removed when the test ends (set VELK_E2E_KEEP to keep it):
//   <root>/work         the working directory of every run
//   <root>/tmp          TMPDIR of every run, unless the test changes it
//   <root>/standin.log  the stand-ins' log, emptied before every run
// Sandbox paths are absolute and in the platform's own form.
//
// Use:
//   using StartupE2e = E2eFixture;        // a fixture per test file
//   TEST_F(StartupE2e, Example) {
//       e2e_write_file(box, "a.c", "int x;\n");
//       e2e_result r = e2e_velk(box, {"-c", "a.c"});
//       EXPECT_EQ(r.exit_code, 0);
//       ASSERT_EQ(e2e_tool_sequence(r), (std::vector<std::string>{"balk", "tursk"}));
//       EXPECT_EQ(r.records[0].words[0], "-e");
//       EXPECT_EQ(e2e_list_files(box.work_dir), (std::vector<std::string>{"a.c", "a.obj"}));
//   }
// For more control fill an e2e_request and call e2e_run: environment changes
// (e2e_set / e2e_unset), standard input, another program (e2e_tool_file), an
// interrupt sent to the program once a given tool has started, or a log file
// of the run's own. Runs that must overlap are started with e2e_start and
// collected with e2e_finish.
//
// Every run's environment starts from the test program's own, with VELKBIN
// naming the stand-ins' directory, VELK_STANDIN_LOG the sandbox log, TMPDIR
// the sandbox tmp directory, and VELKOPT, COPYRIGHT and the stand-in controls
// (VELK_STANDIN_FAIL, _SLEEP, _SIGNAL, _NOWRITE, _TALK, _MEET, _MEET_DIR; see
// tools/standin/standin.h)
// unset; then the request's changes are applied in order. The test program's
// environment is restored after the run.
//
// How velk writes paths inside words (backslashes, the tool path), and what
// else differs between the platforms, is told by tests/e2e/expect_paths.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// ---- the stand-ins' log ------------------------------------------------------

// One run of a stand-in, as it recorded itself.
struct e2e_record {
    std::string tool;                // the name it ran under ("balk")
    std::string program;             // its argv[0], as the control program gave it
    std::string cwd;                 // its working directory, in the platform's form
    std::vector<std::string> args;   // its arguments before command-file expansion
    std::vector<std::string> words;  // its arguments after expansion
    bool has_cmdfile;                // it read a command file
    std::string cmdfile;             // the command file's name, as given
    std::string cmdtext;             // the command file's bytes
};

// The records of a log text in the order written. A malformed log fails the
// current test (ADD_FAILURE) and yields the records read up to that point.
std::vector<e2e_record> e2e_parse_log(const std::string& text);

// ---- sandbox -------------------------------------------------------------------

struct e2e_sandbox {
    std::string root;      // the sandbox directory
    std::string work_dir;  // <root>/work
    std::string tmp_dir;   // <root>/tmp
    std::string log_file;  // <root>/standin.log
};

// Makes a sandbox whose name contains the label; false when it cannot.
bool e2e_sandbox_make(e2e_sandbox* box, const std::string& label);
// Removes the sandbox and everything in it.
void e2e_sandbox_remove(e2e_sandbox* box);

// The absolute name of a file in the working directory ("sub/a.c" allowed).
std::string e2e_work_path(const e2e_sandbox& box, const std::string& relative);
// Writes a file (relative to the working directory unless absolute), making
// the directories above it; fails the test when it cannot.
void e2e_write_file(const e2e_sandbox& box, const std::string& name, const std::string& content);
// Makes a directory (relative to the working directory unless absolute),
// with the directories above it.
void e2e_make_dir(const e2e_sandbox& box, const std::string& name);
// The content of a file (relative to the working directory unless absolute);
// empty, and *found false, when it cannot be read.
std::string e2e_read_file(const e2e_sandbox& box, const std::string& name, bool* found = nullptr);
// The content of a text file as a program reading it as text sees it: on
// Windows without the carriage return that ends each line there. The
// standard output and error of a run are read so.
std::string e2e_read_text(const e2e_sandbox& box, const std::string& name);
bool e2e_file_exists(const e2e_sandbox& box, const std::string& name);

// Every entry beneath the directory, recursively, as names relative to it
// with "/" between their parts, a directory followed by "/"; sorted.
std::vector<std::string> e2e_list_files(const std::string& directory);

// Copies the program (empty: the stand-in) under all eight tool names into
// the directory (which must exist), as a second tool directory, for instance
// one with a blank.
void e2e_install_tools(const std::string& directory, const std::string& program = "");

// ---- runs ----------------------------------------------------------------------

struct e2e_env_change {
    std::string name;
    std::string value;
    bool unset;
};
inline e2e_env_change e2e_set(const std::string& name, const std::string& value) {
    return {name, value, false};
}
inline e2e_env_change e2e_unset(const std::string& name) {
    return {name, "", true};
}

struct e2e_request {
    std::vector<std::string> args;    // the arguments after the program name
    std::vector<e2e_env_change> env;  // applied after the defaults, in order
    std::string input;                // standard input (empty: none)
    std::string program;              // empty: the control program
    std::string argv0;                // the name the program sees; empty: program
    std::string interrupt_after;      // a tool name: interrupt once it has started
    int interrupt_run = 1;            // ... for this time (1: its first run)
    int stop_signal = -1;     // ... with this stop signal (e2e_stop_signals); -1: Ctrl+C / SIGINT
    std::string log_file;     // the stand-ins' log; empty: the sandbox's
    std::string output_file;  // standard output into this file (such as
                              // /dev/full); empty: captured in out
    bool hold_input = false;  // standard input: a pipe held open, with
                              // nothing written, until ...
    std::string interrupt_after_output;  // ... standard output shows this text;
                                         // then the interrupt, and the pipe closes
    int input_close_delay_ms = 1000;     // ... this long after the interrupt (the
                                         // default: long enough for it to be recorded
                                         // first also where a thread of its own
                                         // delivers it, Windows, on a busy machine)
};

struct e2e_result {
    bool started;                     // false: the program could not be started
    int exit_code;                    // its exit status (when signal is 0)
    int signal;                       // non-zero: it was ended by this signal
    bool interrupted;                 // the interrupt asked for was sent
    std::string out;                  // standard output
    std::string err;                  // standard error
    std::vector<e2e_record> records;  // what the stand-ins logged, in order
};

e2e_result e2e_run(const e2e_sandbox& box, const e2e_request& request);

// A run that has started and is not yet collected. e2e_start returns null
// when the program cannot be started; e2e_finish waits for the run (after
// the interrupt the request asks for), fills in the result and releases the
// handle. e2e_run is the two in a row.
struct e2e_running;
e2e_running* e2e_start(const e2e_sandbox& box, const e2e_request& request);
e2e_result e2e_finish(e2e_running* run);
// The control program with these arguments and the default environment.
e2e_result e2e_velk(const e2e_sandbox& box, const std::vector<std::string>& args);

// The tool names of the records, in order.
std::vector<std::string> e2e_tool_sequence(const e2e_result& result);

// The control program and the directory of the stand-ins, as built.
std::string e2e_velk_binary();
std::string e2e_toolbin();
// The stand-in file for a tool ("balk"), with the executable suffix.
std::string e2e_tool_file(const std::string& tool);

// ---- fixture -------------------------------------------------------------------

// A sandbox named after the running test for every test.
class E2eFixture : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    e2e_sandbox box;
};
