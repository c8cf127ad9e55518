// The control program's own standard streams: output that cannot be written
// is a failure of the run, reported on the error stream after the clean-up,
// also where the stream was closed when the program started (and no file
// the program opens takes its place); an interrupt while it waits at the
// prompt for arguments on standard input is an interrupt, not a read error.
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using StandardStreams = E2eFixture;

// A device on which every write fails for want of room.
constexpr const char* FULL_DEVICE = "/dev/full";

TEST_F(StandardStreams, lost_output_fails_the_run_after_it_is_done) {
    if (plat_file_status(FULL_DEVICE) == PLAT_MISSING) GTEST_SKIP() << "no " << FULL_DEVICE;
    struct lost_output_case {
        words args;
        int exit_code;
        words left;  // in the working directory, beside a.c
    };
    const std::string lost = "velk: E 010: file write error\n";
    const std::vector<lost_output_case> cases = {
        {{"-?"}, 1, {}},
        {{"-v", "-c", "a.c"}, 1, {"a.obj"}},
        {{"-v0", "a.c"}, 1, {}},
        // Nothing written, nothing lost; the banner goes to the error stream.
        {{"-c", "a.c"}, 0, {"a.obj"}},
        {{"-V"}, 0, {}},
    };
    for (const lost_output_case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        ASSERT_TRUE(fresh_sandbox(&box, "lost-output"));
        e2e_write_file(box, "a.c", "int a;\n");
        e2e_request request;
        request.args = c.args;
        request.output_file = FULL_DEVICE;
        e2e_result r = e2e_run(box, request);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, c.exit_code);
        bool reported = r.err.size() >= lost.size() &&
                        r.err.compare(r.err.size() - lost.size(), lost.size(), lost) == 0;
        EXPECT_EQ(reported, c.exit_code != 0) << r.err;
        words expected = {"a.c"};
        expected.insert(expected.end(), c.left.begin(), c.left.end());
        EXPECT_EQ(e2e_list_files(box.work_dir), expected);
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

#ifndef _WIN32
// A trace as a whole array of events, one a line, and nothing else.
void expect_only_events(const std::string& text) {
    EXPECT_EQ(text.rfind("[\n{", 0), 0u) << text;
    EXPECT_TRUE(text.size() > 4 && text.compare(text.size() - 4, 4, "}\n]\n") == 0) << text;
    for (const char* stray : {"\n+", "says line", "warning 1"}) {
        EXPECT_EQ(text.find(stray), std::string::npos) << stray << " in\n" << text;
    }
}
#endif

TEST_F(StandardStreams, a_stream_closed_at_the_start_is_taken_by_no_file) {
#ifdef _WIN32
    GTEST_SKIP() << "the harness starts programs on Windows with every standard stream";
#else
    struct closed_case {
        const char* closing;  // the shell's redirection
        words args;
        int exit_code;
        bool lost;  // "file write error" reported
    };
    const std::vector<closed_case> cases = {
        // The -v echo is lost, and said to be, as on any output that fails.
        {">&-", {"-v", "-c", "a.c", "-trace", "t.json"}, 1, true},
        {">&-", {"-v", "-c", "a.cc"}, 1, true},
        // Nothing written, nothing lost.
        {">&-", {"-c", "a.c", "-trace", "t.json"}, 0, false},
        // What the tools write to their error stream goes nowhere, also
        // where velk passes it on (-j).
        {"2>&-", {"-c", "a.c", "-trace", "t.json"}, 0, false},
        {"2>&-", {"-j2", "-c", "a.c", "b.c", "-trace", "t.json"}, 0, false},
        {"<&-", {"-c", "a.c", "-trace", "t.json"}, 0, false},
    };
    const std::string lost = "velk: E 010: file write error\n";
    for (const closed_case& c : cases) {
        std::string line = c.closing;
        for (const std::string& arg : c.args) line += " " + arg;
        SCOPED_TRACE(line);
        ASSERT_TRUE(fresh_sandbox(&box, "closed-stream"));
        for (const char* source : {"a.c", "b.c"}) e2e_write_file(box, source, "int a;\n");
        e2e_write_file(box, "a.cc", "instantiate vec\n");
        e2e_request request;
        request.program = "/bin/sh";
        request.args = {"-c", std::string("exec \"$0\" \"$@\" ") + c.closing, e2e_velk_binary()};
        request.args.insert(request.args.end(), c.args.begin(), c.args.end());
        request.env = {e2e_set("VELK_STANDIN_TALK", "*=1")};
        e2e_result r = e2e_run(box, request);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_EQ(r.err.find(lost) != std::string::npos, c.lost) << r.err;
        if (has_word(c.args, "-trace")) expect_only_events(e2e_read_text(box, "t.json"));
        std::size_t tools = has_word(c.args, "a.cc") ? 5 : has_word(c.args, "b.c") ? 4 : 2;
        EXPECT_EQ(r.records.size(), tools);
    }
#endif
}

TEST_F(StandardStreams, an_interrupt_at_the_prompt_is_an_interrupt) {
#ifdef _WIN32
    // Ctrl+C reaches a program in a thread that the system starts in it;
    // under Wine no such thread starts while the program's only thread
    // waits in a read of a pipe, so the interrupt could only come after the
    // end of input, and the run would end first.
    if (!e2e_interrupt_shows_as_signal()) GTEST_SKIP() << "Wine delivers no Ctrl+C during a read";
#endif
    // The end of input comes a while after the interrupt, or right after
    // it (often before velk has seen the interrupt; then, too, no usage
    // for the empty input).
    for (int close_delay_ms : {1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {
        SCOPED_TRACE(close_delay_ms);
        e2e_request request;
        request.args = {"-f", "-"};
        request.hold_input = true;
        request.interrupt_after_output = "Enter command line options:";
        request.input_close_delay_ms = close_delay_ms;
        e2e_result r = e2e_run(box, request);
        EXPECT_TRUE(r.interrupted);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 3);
        EXPECT_EQ(r.out, "Enter command line options:          \n");
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.records.empty());
        EXPECT_EQ(e2e_list_files(box.work_dir), words{});
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

}  // namespace
