// How a build ends when a tool fails, cannot run, is interrupted or is not
// run at all (-v0): the status, the messages, and what is left behind.
#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using BuildFailure = E2eFixture;

TEST_F(BuildFailure, a_failing_source_does_not_stop_the_others_but_stops_the_link) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "b.c", "int b;\n");
    e2e_result r = run_with_env(box, {"a.c", "b.c"}, {e2e_set("VELK_STANDIN_FAIL", "balk:a.c=1")});
    EXPECT_EQ(r.exit_code, 1);
    // The tool reports; the control program adds nothing of its own.
    EXPECT_EQ(r.err, "balk: failing with status 1 as asked\n");
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "balk", "tursk"}));
    EXPECT_EQ(r.records[1].words.back(), "b.c");
    // With two sources the first tool of each chain names its source.
    EXPECT_EQ(r.out, "a.c:\nb.c:\n");
    EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.c", "b.c", "b.obj"}));
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

TEST_F(BuildFailure, tool_statuses_become_the_run_status) {
    struct status_case {
        std::string control;  // VELK_STANDIN_FAIL or, with a leading "!", _SIGNAL
        int status;
        bool cannot_execute;
    };
    const status_case cases[] = {
        {"tursk=1", 1, false},
        {"tursk=7", 1, false},
        // An interrupted tool ends the run as an interrupt would.
        {"tursk=3", 3, false},
        // 255 means the tool could not run.
        {"tursk=255", 2, true},
        // Ended by another signal: a failure, never a success.
        {"!tursk=" + std::to_string(SIGTERM), e2e_status_after_raise(), false},
        {"!tursk=" + std::to_string(SIGSEGV), e2e_status_after_raise(), false},
    };
    for (const status_case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_TRUE(fresh_sandbox(&box, "status"));
        e2e_write_file(box, "a.c", "int a;\n");
        bool by_signal = c.control[0] == '!';
        e2e_result r =
            run_with_env(box, {"a.c"},
                         {e2e_set(by_signal ? "VELK_STANDIN_SIGNAL" : "VELK_STANDIN_FAIL",
                                  by_signal ? c.control.substr(1) : c.control)});
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, c.status);
        EXPECT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk"}));
        // The stand-in says why it fails; the control program only speaks
        // for a tool that could not run.
        std::string message =
            "velk: F 007: cannot execute command: " + tool_path_word("tursk") + "\n";
        EXPECT_EQ(r.err.find(message) != std::string::npos, c.cannot_execute) << r.err;
        EXPECT_EQ(r.err.find("velk: ") != std::string::npos, c.cannot_execute) << r.err;
        // Whatever the end, the chain's assembly file and the command files
        // are gone.
        EXPECT_EQ(e2e_list_files(box.work_dir), words{"a.c"});
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

TEST_F(BuildFailure, a_missing_tool_cannot_be_executed) {
    e2e_write_file(box, "a.c", "int a;\n");
    std::string empty_bin = box.root + "/bin";
    e2e_make_dir(box, empty_bin);
    e2e_result r = run_with_env(box, {"a.c"}, {e2e_set("VELKBIN", empty_bin)});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err,
              "velk: F 007: cannot execute command: " + e2e_tool_word(empty_bin, "balk") + "\n");
    EXPECT_EQ(e2e_list_files(box.work_dir), words{"a.c"});
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

TEST_F(BuildFailure, an_interrupt_during_the_locator_deletes_the_registered_files) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "b.c", "int b;\n");
    e2e_request request;
    request.args = {"a.c", "b.c"};
    request.env = {e2e_set("VELK_STANDIN_SLEEP", "wirk=5000")};
    request.interrupt_after = "wirk";
    e2e_result r = e2e_run(box, request);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "balk", "tursk", "jorsk", "wirk"}));
    // The linked file was registered for deletion, the locator's command
    // file was the running one.
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.c", "a.obj", "b.c", "b.obj"}));
}

TEST_F(BuildFailure, an_interrupt_in_the_current_directory_leaves_no_chain_file) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_request request;
    request.args = {"a.c"};
    // Temporary files in the current directory, where the user's are.
    request.env = {e2e_unset("TMPDIR"), e2e_set("VELK_STANDIN_SLEEP", "tursk=5000")};
    request.interrupt_after = "tursk";
    e2e_result r = e2e_run(box, request);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(e2e_list_files(box.work_dir), words{"a.c"});
}

TEST_F(BuildFailure, dry_run_echoes_every_tool_and_touches_no_file) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "b.cc", "int b;\n");
    // A name the C++ chain derives in the current directory and would delete
    // at its end; here it is the user's.
    e2e_write_file(box, "b.ic", "the user's b.ic\n");
    for (const words& args :
         {words{"-v0", "a.c", "b.cc"}, words{"-v0", "-c", "b.cc"}, words{"-v0", "-tmp", "a.c"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        e2e_result r = e2e_velk(box, args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(e2e_tool_sequence(r), words{});
        EXPECT_EQ(e2e_read_file(box, "b.ic"), "the user's b.ic\n");
        // The default instantiation directory is made and removed again.
        EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.c", "b.cc", "b.ic"}));
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }

    e2e_result r = e2e_velk(box, {"-v0", "a.c", "b.cc"});
    words echoed;
    for (size_t at = 0; (at = r.out.find("+ ", at)) != std::string::npos; ++at) {
        size_t end = r.out.find(' ', at + 2);
        std::string program = r.out.substr(at + 2, end - at - 2);
        echoed.push_back(program.substr(program.find_last_of(e2e_separator()) + 1));
    }
    // Every phase sees success; no template information file appeared, so
    // no pre-linker.
    EXPECT_EQ(echoed, (words{"fenk", "balk", "tursk", "balk", "tursk", "jorsk", "sarsk", "gamsk",
                             "balk", "tursk", "jorsk", "wirk"}));
}

}  // namespace
