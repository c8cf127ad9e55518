// The control program's own standard streams: output that cannot be written
// is a failure of the run, reported on the error stream after the clean-up;
// an interrupt while it waits at the prompt for arguments on standard input
// is an interrupt, not a read error.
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

TEST_F(StandardStreams, an_interrupt_at_the_prompt_is_an_interrupt) {
#ifdef _WIN32
    // Ctrl+C reaches a program in a thread that the system starts in it;
    // under Wine no such thread starts while the program's only thread
    // waits in a read of a pipe, so the interrupt could only come after the
    // end of input, and the run would end first.
    if (!e2e_interrupt_shows_as_signal()) GTEST_SKIP() << "Wine delivers no Ctrl+C during a read";
#endif
    e2e_request request;
    request.args = {"-f", "-"};
    request.hold_input = true;
    request.interrupt_after_output = "Enter command line options:";
    e2e_result r = e2e_run(box, request);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.records.empty());
    EXPECT_EQ(e2e_list_files(box.work_dir), words{});
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

}  // namespace
