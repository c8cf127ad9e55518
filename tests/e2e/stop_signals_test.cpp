// Every stop signal a build system, a closed terminal or a reader that went
// away gives the control program while a tool runs: the signal is passed on
// to the tool, which takes its time to end (it lingers, then notes the
// signal it got); the control program waits for it, cleans up, and ends
// with the interrupt's status 3 or, for the signals that call for it, by
// the signal itself. Nothing made under a temporary name is left.
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using StopSignals = E2eFixture;

// The stopped tool would sleep this long; it lingers this long once stopped.
constexpr int SLEEP_MS = 20000;
constexpr int LINGER_MS = 300;

struct position {
    std::string tool;
    words sequence;  // the tools run until it
    words left;      // the working directory afterwards, beside the note
};

const std::vector<position> positions = {
    // The compile chain's assembly file and the command file exist.
    {"balk", {"balk"}, {"a.c"}},
    // The linked file is registered for deletion at exit.
    {"jorsk", {"balk", "tursk", "jorsk"}, {"a.c", "a.obj"}},
};

// The build of args with the tool sleeping and lingering on the stop it is
// given once it has started.
e2e_request stop_request(const words& args, const std::string& tool, const e2e_stop& stop,
                         std::vector<e2e_env_change> more_env) {
    e2e_request request;
    request.args = args;
    request.env = {e2e_set("VELK_STANDIN_SLEEP", tool + "=" + std::to_string(SLEEP_MS)),
                   e2e_set("VELK_STANDIN_LINGER", tool + "=" + std::to_string(LINGER_MS))};
    request.env.insert(request.env.end(), more_env.begin(), more_env.end());
    request.interrupt_after = tool;
    request.stop_signal = stop.number;
    return request;
}

// The control program ended as the stop asks, silently.
void expect_stopped_by(const e2e_result& r, const e2e_stop& stop) {
    EXPECT_TRUE(r.interrupted);
    if (stop.ends_by_signal) {
        EXPECT_EQ(r.signal, stop.number);
    } else {
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 3);
    }
    EXPECT_EQ(r.err, "");
}

TEST_F(StopSignals, reach_the_running_tool_which_is_waited_for) {
    e2e_forbid_core_files();
    for (const e2e_stop& stop : e2e_stop_signals()) {
        for (const position& p : positions) {
            SCOPED_TRACE(stop.name + " while " + p.tool + " runs");
            ASSERT_TRUE(fresh_sandbox(&box, "stop"));
            e2e_write_file(box, "a.c", "int a;\n");
            e2e_result r = e2e_run(box, stop_request({"a.c"}, p.tool, stop, {}));

            expect_stopped_by(r, stop);
            EXPECT_EQ(e2e_tool_sequence(r), p.sequence);
            // The tool noted the signal before it ended, and the control
            // program ended after that: it waited. What the tool is given
            // on Windows is always Ctrl+C.
            bool noted = false;
            std::string note = e2e_read_file(box, p.tool + ".stopped", &noted);
            EXPECT_TRUE(noted) << "the tool was not waited for, or never got the signal";
            if (noted) {
                EXPECT_EQ(note, std::to_string(e2e_passed_on(stop.number)) + "\n");
            }
            words expected = p.left;
            expected.push_back(p.tool + ".stopped");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(e2e_list_files(box.work_dir), expected);
            EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
        }
    }
}

// A tool may finish its work instead of ending by the stop it was given.
// The build stops all the same once the tool's run is taken up, by itself
// or side by side with other chains, and cleans up as after any stop.
TEST_F(StopSignals, stop_the_build_when_the_tool_finishes_its_work_instead) {
    e2e_forbid_core_files();
    for (const e2e_stop& stop : e2e_stop_signals()) {
        for (const char* jobs : {"-j1", "-j2"}) {
            SCOPED_TRACE(stop.name + " with " + jobs);
            ASSERT_TRUE(fresh_sandbox(&box, "finish"));
            e2e_write_file(box, "a.c", "int a;\n");
            e2e_result r = e2e_run(box, stop_request({jobs, "a.c"}, "balk", stop,
                                                     {e2e_set("VELK_STANDIN_FINISH", "balk")}));

            expect_stopped_by(r, stop);
            EXPECT_EQ(e2e_tool_sequence(r), words{"balk"});
            EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.c", "balk.stopped"}));
            EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
        }
    }
}

}  // namespace
