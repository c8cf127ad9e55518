// The tool stand-in, run directly the way the control program runs a tool:
// what it logs, the files it writes, and its behaviour controls.
#include <csignal>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "tests/e2e/expect_paths.h"
#include "tests/e2e/harness.h"

namespace {

using StandinE2e = E2eFixture;

// Runs the tool with "-f c.cmd", the command file holding the text.
e2e_result run_tool(const e2e_sandbox& box, const std::string& tool, const std::string& cmdtext,
                    const std::vector<e2e_env_change>& env = {}) {
    // The command file stays in the working directory after the run, which is why the lists of
    // expected files name c.cmd beside the tool's own output.
    e2e_write_file(box, "c.cmd", cmdtext);
    e2e_request request;
    request.program = e2e_tool_file(tool);
    // Quoted, as the control program quotes a tool path with a blank.
    request.argv0 = "\"\\bin dir\\" + tool + "\"";
    request.args = {"-f", "c.cmd"};
    request.env = env;
    return e2e_run(box, request);
}

// One run of a tool and what it should leave behind. The words are what the tool makes of the
// command text: the quotes go and the blanks inside them stay, so -o"x y.out" becomes the single
// word "-ox y.out".
struct tool_case {
    const char* tool;
    const char* cmdtext;
    std::vector<std::string> words;
    // Compared as a whole and in order, so an extra file fails the case as much as a missing one;
    // a directory is listed with a slash at its end.
    std::vector<std::string> files;                             // the working directory afterwards
    std::vector<std::pair<std::string, std::string>> contents;  // file, content
};

TEST_F(StandinE2e, LogsWhatItReceivedAndWritesItsOutput) {
    const tool_case cases[] = {
        // One word a line, a blank and a tab inside quotes, a byte above 126;
        // a word beginning with "-f" is an option.
        {"balk",
         "-e\n-fptrap\n-Ms\n-o\nout\\a.src\n\"dir x\\a b.c\"\n'caf\xC3\xA9\tbar'\n",
         {"-e", "-fptrap", "-Ms", "-o", "out\\a.src", "dir x\\a b.c", "caf\xC3\xA9\tbar"},
         {"c.cmd", "out/", "out/a.src"},
         {{"out/a.src", "made by balk\nfrom dir x\\a b.c\nfrom caf\xC3\xA9\tbar\n"}}},
        // The output glued to "-o", in quotes because of its blank.
        {"jorsk",
         "-e a.obj -lcs -o\"x y.out\" ",
         {"-e", "a.obj", "-lcs", "-ox y.out"},
         {"c.cmd", "out/", "x y.out"},
         {{"x y.out", "made by jorsk\nfrom a.obj\n"}}},
        // The locator's format option is no command file; "-M" adds the map.
        {"wirk",
         "-e -f1 -M a.out -oa.hex ",
         {"-e", "-f1", "-M", "a.out", "-oa.hex"},
         {"a.hex", "a.map", "c.cmd", "out/"},
         {{"a.hex", "made by wirk\nfrom a.out\n"}, {"a.map", "map by wirk of a.hex\n"}}},
        // Without "-M" no map.
        {"wirk",
         "a.out -oa.abs ",
         {"a.out", "-oa.abs"},
         {"a.abs", "c.cmd", "out/"},
         {{"a.abs", "made by wirk\nfrom a.out\n"}}},
        // The assembler takes its output as two words.
        {"tursk",
         "-e -o a.obj cc1.src ",
         {"-e", "-o", "a.obj", "cc1.src"},
         {"a.obj", "c.cmd", "out/"},
         {{"a.obj", "made by tursk\nfrom cc1.src\n"}}},
    };
    for (const tool_case& c : cases) {
        // A new sandbox for each case keeps one case's files out of the next one's list. The
        // second wirk case expects no map, and the a.map made by the case before it would
        // otherwise still be there.
        e2e_sandbox_remove(&box);
        ASSERT_TRUE(e2e_sandbox_make(&box, c.tool));
        // Needed only by the first case, which writes out\a.src, but made for all of them, so
        // "out/" stands in each list.
        e2e_make_dir(box, "out");
        e2e_result r = run_tool(box, c.tool, c.cmdtext);
        ASSERT_TRUE(r.started) << c.tool;
        EXPECT_EQ(r.exit_code, 0) << c.tool << ": " << r.err;
        // Has to stop the test when it fails, since the next line takes the first record.
        ASSERT_EQ(r.records.size(), 1u) << c.tool;
        const e2e_record& record = r.records[0];
        EXPECT_EQ(record.tool, c.tool);
        EXPECT_EQ(record.program, e2e_seen_argv0(std::string("\"\\bin dir\\") + c.tool + "\""));
        EXPECT_EQ(record.cwd, e2e_system_path(box.work_dir)) << c.tool;
        // The arguments as they came on the command line, before the command file was read; its
        // contents show in the words checked next.
        EXPECT_EQ(record.args, (std::vector<std::string>{"-f", "c.cmd"})) << c.tool;
        EXPECT_EQ(record.words, c.words) << c.tool;
        EXPECT_TRUE(record.has_cmdfile) << c.tool;
        EXPECT_EQ(record.cmdfile, "c.cmd") << c.tool;
        // The text is logged byte for byte, with the blank or newline at its end.
        EXPECT_EQ(record.cmdtext, c.cmdtext) << c.tool;
        EXPECT_EQ(e2e_list_files(box.work_dir), c.files) << c.tool;
        for (const auto& [file, content] : c.contents) {
            EXPECT_EQ(e2e_read_file(box, file), content) << c.tool << " " << file;
        }
    }
}

TEST_F(StandinE2e, ControlsApplyToTheToolAndTextNamed) {
    // The control variable and its value, the source name given to balk, and the outcome; "writes"
    // says whether a.src should exist afterwards.
    struct control_case {
        const char* variable;
        const char* value;
        const char* input;
        int exit_code;
        int signal;
        bool writes;
    };
    // An entry is a tool, an optional text after a colon and an optional number. "balk:bad=3"
    // gives status 3 for bad.c and leaves good.c alone. In "jorsk=2,balk" the first entry is for
    // another tool, and the second has no number, so the status is 1. In "jorsk=2,*:od=4" the star
    // stands for any tool and "od" occurs in good.c, so the status is 4.
    const control_case cases[] = {
        {"VELK_STANDIN_FAIL", "balk:bad=3", "bad.c", 3, 0, false},
        {"VELK_STANDIN_FAIL", "balk:bad=3", "good.c", 0, 0, true},
        {"VELK_STANDIN_FAIL", "jorsk=2,balk", "good.c", 1, 0, false},
        {"VELK_STANDIN_FAIL", "jorsk=2,*:od=4", "good.c", 4, 0, false},
        // The text is looked for without the directory.
        {"VELK_STANDIN_FAIL", "balk:dir=5", "dir\\good.c", 0, 0, true},
        {"VELK_STANDIN_NOWRITE", "balk", "good.c", 0, 0, false},
        {"VELK_STANDIN_SIGNAL", "balk=15", "good.c", e2e_end_by_raise(SIGTERM).exit_code,
         e2e_end_by_raise(SIGTERM).signal, false},
        {"VELK_STANDIN_SLEEP", "balk=20", "good.c", 0, 0, true},
    };
    for (const control_case& c : cases) {
        std::string shown = std::string(c.variable) + "=" + c.value + " " + c.input;
        // For good.c the command file reads "-o", "a.src", "good.c", one word a line, so the
        // output has the same name in each case.
        e2e_result r = run_tool(box, "balk", std::string("-o\na.src\n") + c.input + "\n",
                                {e2e_set(c.variable, c.value)});
        EXPECT_EQ(r.exit_code, c.exit_code) << shown;
        EXPECT_EQ(r.signal, c.signal) << shown;
        // A run told to fail or to end by a signal still leaves its one record.
        EXPECT_EQ(r.records.size(), 1u) << shown;
        EXPECT_EQ(e2e_file_exists(box, "a.src"), c.writes) << shown;
        // The variable is checked as well as the status, because ending by SIGTERM may also show
        // as a non-zero exit code, and that case has no such message.
        if (c.exit_code != 0 && std::string(c.variable) == "VELK_STANDIN_FAIL") {
            EXPECT_EQ(r.err,
                      "balk: failing with status " + std::to_string(c.exit_code) + " as asked\n")
                << shown;
        }
        // The cases share one sandbox. The a.src of the "dir\good.c" case would otherwise make the
        // NOWRITE case after it look as if it had written its output.
        plat_delete_file(e2e_work_path(box, "a.src").c_str());
    }
}

TEST_F(StandinE2e, InterruptReachesASleepingTool) {
    e2e_write_file(box, "c.cmd", "-o a.src a.c");
    e2e_request request;
    request.program = e2e_tool_file("balk");
    request.args = {"-f", "c.cmd"};
    // A minute in milliseconds, long enough for the interrupt to arrive while the tool still
    // sleeps.
    request.env = {e2e_set("VELK_STANDIN_SLEEP", "balk=60000")};
    request.interrupt_after = "balk";
    e2e_result r = e2e_run(box, request);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.signal, e2e_interrupt_shows_as_signal() ? SIGINT : 0);
    // The record is there although the tool never finished, and the output is not: logging comes
    // before the sleep, writing after it.
    EXPECT_EQ(r.records.size(), 1u);
    EXPECT_FALSE(e2e_file_exists(box, "a.src"));
}

TEST_F(StandinE2e, NoLogWithoutTheVariableAndCommandFileErrorsAreTheTools) {
    // Without the log variable the tool does its work as usual, so the output is still checked
    // below.
    e2e_result quiet = run_tool(box, "sarsk", "-osa.pr a.out", {e2e_unset("VELK_STANDIN_LOG")});
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_TRUE(quiet.records.empty());
    // Looks for the file itself, so that a log created but left empty is caught too.
    EXPECT_FALSE(e2e_file_exists(box, box.log_file));
    EXPECT_EQ(e2e_read_file(box, "sa.pr"), "made by sarsk\nfrom a.out\n");

    // Built by hand because run_tool would write the command file first; here none.cmd must not
    // exist. The tool then ends with status 1 and its own message, and logs nothing.
    e2e_request request;
    request.program = e2e_tool_file("gamsk");
    request.args = {"-f", "none.cmd"};
    e2e_result missing = e2e_run(box, request);
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "gamsk: error for file \"none.cmd\"\n");
    EXPECT_TRUE(missing.records.empty());
}

}  // namespace
