// What a user sees of the main flow, the diagnostics and the classification:
// message lines byte for byte with their statuses, VELKOPT before the command
// line, -V, the locator extension, the one clean-up on every way out.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/expect_paths.h"
#include "tests/e2e/harness.h"

namespace {

using FlowE2e = E2eFixture;
using words = std::vector<std::string>;

// One row of the error table: a run's arguments, an optional command file, and the exact status
// and standard error it must give. The text is compared whole, so a second diagnostic or a missing
// newline fails the row.
struct message_case {
    words args;
    std::string command_file;  // written as cmd.txt when not empty
    int status;
    std::string err;
};

TEST_F(FlowE2e, reachable_messages_byte_for_byte) {
    // Some rows rest on details of their input. The cmd.txt that names itself with -f recurses
    // until the nesting limit stops it, and 100%d%s.txt must come back unchanged, which it would
    // not if the name were used as a format string. An -f with no name after it is reported as
    // <unknown>.
    const message_case cases[] = {
        {{"-f", "none.cmd"}, "", 1, "velk: E 008: cannot open file for reading: none.cmd\n"},
        {{"a.c", "-f"}, "", 1, "velk: E 008: cannot open file for reading: <unknown>\n"},
        {{"-f", "cmd.txt"},
         "a.c \"-DX=open\n",
         1,
         "velk: E 012: missing quote in command file: <unknown>\n"},
        {{"-f", "cmd.txt"},
         "a.c -f cmd.txt\n",
         1,
         "velk: E 013: command files nested too deep: <unknown>\n"},
        {{"lib(mod.obj)", "a.c"}, "", 1, "velk: E 014: invalid control: lib(mod.obj)\n"},
        {{"a.c", "main"}, "", 1, "velk: E 014: invalid control: main\n"},
        {{"a.c", "dir.d/file"}, "", 1, "velk: E 016: unhandled input file: dir.d/file\n"},
        {{"a.c", "100%d%s.txt"}, "", 1, "velk: E 016: unhandled input file: 100%d%s.txt\n"},
        {{"-c"}, "", 1, "velk: E 017: missing input file(18, s)\n"},
        {{"a.c", "-o"}, "", 1, "velk: E 021: missing argument for option: -o\n"},
        {{"-Mx", "a.c"}, "", 1, "velk: E 030: invalid memory model: x\n"},
        {{"-Msl", "a.c"}, "", 1, "velk: E 030: invalid memory model: sl\n"},
    };
    // All rows share one sandbox, so a cmd.txt written by one row is still there for the next;
    // rows without a command file do not name it. The log is deleted before each run, so the tool
    // sequence belongs to this row alone.
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.err);
        e2e_write_file(box, "a.c", "int a;\n");
        if (!c.command_file.empty()) e2e_write_file(box, "cmd.txt", c.command_file);
        e2e_result r = e2e_velk(box, c.args);
        EXPECT_EQ(r.exit_code, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        // Every one of these ends the run before any tool starts.
        EXPECT_EQ(e2e_tool_sequence(r), words{});
    }
}

TEST_F(FlowE2e, second_description_file_is_a_warning_and_the_build_goes_on) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "a.dsc", "");
    e2e_write_file(box, "b.dsc", "");
    e2e_result r = e2e_velk(box, {"a.dsc", "b.dsc", "a.c"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "velk: W 028: multiple .dsc files ignored: b.dsc\n");
    // This must be an ASSERT: records[3] below exists only if all four tools ran.
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "jorsk", "wirk"}));
    const words& locator = r.records[3].words;
    EXPECT_EQ(locator.front(), "-e");
    // The locator's words are taken after command-file expansion, so this looks at what it was
    // really told: the first description file is passed on, the second is dropped and not merged.
    EXPECT_NE(std::find(locator.begin(), locator.end(), "-da.dsc"), locator.end());
    EXPECT_EQ(std::find(locator.begin(), locator.end(), "-db.dsc"), locator.end());
}

TEST_F(FlowE2e, a_command_file_that_cannot_be_written_is_an_error) {
    e2e_write_file(box, "a.c", "int a;\n");
    std::string missing = box.root + "/no-such-dir";
    e2e_request request;
    request.args = {"a.c"};
    // Request changes are applied after the defaults, so this replaces the sandbox's tmp directory
    // with one that is never made.
    request.env = {e2e_set("TMPDIR", missing)};
    e2e_result r = e2e_run(box, request);
    EXPECT_EQ(r.exit_code, 1);
    const std::string header = "velk: E 009: cannot open file for writing: ";
    // Both ASSERTs guard the cut below. Shorter output would make substr throw, and output that is
    // just the header would make the length wrap below zero. With the 43-character header, a
    // message of 60 characters leaves 60 - 43 - 1 = 16 for the name, the 1 being the newline.
    ASSERT_EQ(r.err.substr(0, header.size()), header) << r.err;
    ASSERT_EQ(r.err.back(), '\n');
    std::string name = r.err.substr(header.size(), r.err.size() - header.size() - 1);
    EXPECT_TRUE(e2e_is_temp_name(name, missing, ".cmd")) << name;
    EXPECT_EQ(e2e_tool_sequence(r), words{});
}

// The locator's words in a dry run, from its "+" line on standard output.
std::string locator_line(const e2e_result& r) {
    size_t at = r.out.find(e2e_joined_path("/wirk"));
    // An empty result fails a check that a word is present but passes a check that one is absent,
    // so pair each absence check with a presence check.
    if (at == std::string::npos) return "";
    size_t end = r.out.find('\n', at);
    return r.out.substr(at, end - at);
}

TEST_F(FlowE2e, velkopt_comes_before_the_command_line) {
    e2e_request request;
    request.args = {"-v0", "-o", "y.out", "a.c"};
    // The uneven blanks and the tab check that separators are skipped. Both sources give -o, and
    // only x.out, the one from VELKOPT, may reach the locator.
    request.env = {e2e_set("VELKOPT", "  -o   x.out\t")};
    e2e_result r = e2e_run(box, request);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string line = locator_line(r);
    EXPECT_NE(line.find(" -ox.out"), std::string::npos) << r.out;
    EXPECT_EQ(line.find("y.out"), std::string::npos) << r.out;
    // A dry run starts nothing.
    EXPECT_EQ(e2e_tool_sequence(r), words{});
}

TEST_F(FlowE2e, velkopt_words_are_not_quoted) {
    e2e_request request;
    request.args = {"a.c"};
    // Splitting at blanks alone gives three words: -v0, "a and b.c" with the quotes kept as
    // ordinary characters.
    request.env = {e2e_set("VELKOPT", "-v0 \"a b.c\"")};
    e2e_result r = e2e_run(box, request);
    EXPECT_EQ(r.exit_code, 1);
    // The first word, "a, has no dot: a control, which this target refuses.
    EXPECT_EQ(r.err, "velk: E 014: invalid control: \"a\n");
}

// Each format is chosen by its option and by the locator's word for it alike;
// the locator gets the word, and the located file the format's extension.
TEST_F(FlowE2e, locator_word_and_extension_follow_the_format_option) {
    struct {
        words format;
        // The blanks at both ends matter: " -e -M " matches only if nothing stands between the two
        // words, so the default row also proves that no -f word is passed.
        const char* words_given;
        const char* output;
    } cases[] = {
        {{}, " -e -M ", " -oa.abs"},          {{"-tiof"}, " -e -f0 -M ", " -oa.abs"},
        {{"-f0"}, " -e -f0 -M ", " -oa.abs"}, {{"-ieee"}, " -e -f1 -M ", " -oa.abs"},
        {{"-f1"}, " -e -f1 -M ", " -oa.abs"}, {{"-srec"}, " -e -f2 -M ", " -oa.sre"},
        {{"-f2"}, " -e -f2 -M ", " -oa.sre"}, {{"-ihex"}, " -e -f3 -M ", " -oa.hex"},
        {{"-f3"}, " -e -f3 -M ", " -oa.hex"},
    };
    for (const auto& c : cases) {
        words args = c.format;
        args.insert(args.end(), {"-v0", "a.c"});
        e2e_result r = e2e_velk(box, args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::string line = locator_line(r);
        EXPECT_NE(line.find(c.words_given), std::string::npos) << c.words_given << "\n" << r.out;
        EXPECT_NE(line.find(c.output), std::string::npos) << c.output << "\n" << r.out;
    }
}

TEST_F(FlowE2e, version_alone_ends_before_classification) {
    // The second run adds arguments that would be errors if they were looked at; -Mq, for one,
    // gives E 030 in the next test.
    for (const words& args : {words{"-V"}, words{"-V", "x.unknown", "-Mq"}}) {
        e2e_result r = e2e_velk(box, args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_NE(r.err.find("KORVEN control program"), std::string::npos) << r.err;
        // The version text itself arrives on standard error, so that stream cannot be expected
        // empty; the missing "velk: " prefix shows that no diagnostic was printed.
        EXPECT_EQ(r.err.find("velk: "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(e2e_tool_sequence(r), words{});
    }
}

TEST_F(FlowE2e, an_error_while_reading_arguments_cleans_up_once) {
    e2e_write_file(box, "a.c", "int a;\n");
    // The bad option stands after an input and an output name have been accepted, so the run ends
    // with state already built up. The listings below are complete, so a p.abs or any leftover
    // temporary file would fail them.
    e2e_result r = e2e_velk(box, {"a.c", "-o", "p.abs", "-Mq", "b.c"});
    EXPECT_EQ(r.exit_code, 1);
    // One line, nothing after it: the clean-up ran once and quietly.
    EXPECT_EQ(r.err, "velk: E 030: invalid memory model: q\n");
    EXPECT_EQ(e2e_list_files(box.work_dir), words{"a.c"});
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

TEST_F(FlowE2e, an_interrupt_during_a_tool_deletes_what_the_run_made) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_request request;
    request.args = {"a.c"};
    // The sleep holds tursk open while the harness polls the log for its record; without it the
    // tool could end before the interrupt is sent.
    request.env = {e2e_set("VELK_STANDIN_SLEEP", "tursk=3000")};
    request.interrupt_after = "tursk";
    e2e_result r = e2e_run(box, request);
    // This is false if the program ended before tursk's record was seen, and the checks below
    // would then describe an ordinary run.
    EXPECT_TRUE(r.interrupted);
    // Signal 0 means velk was not killed by the interrupt but ended by itself, which is also what
    // makes exit_code meaningful.
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 3);
    // Neither the assembly file of the chain under way nor the command file
    // of the interrupted tool is left behind.
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

TEST_F(FlowE2e, started_as_a_bare_name_it_finds_its_tools_in_its_own_directory) {
    std::string bin = box.root + "/bin";
    // The directory has to exist before e2e_install_tools copies into it.
    e2e_make_dir(box, bin);
    e2e_install_tools(bin);
    std::string velk = bin + "/velk" + e2e_exe_suffix();
    std::filesystem::copy_file(e2e_velk_binary(), velk);
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_request request;
    request.program = velk;
    // The program is started by its full path but sees only "velk" as its own name, so argv[0]
    // does not tell it the directory. With VELKBIN unset and PATH holding just bin, it has to work
    // that out itself.
    request.argv0 = "velk";
    request.args = {"-c", "a.c"};
    request.env = {e2e_unset("VELKBIN"), e2e_set("PATH", bin)};
    e2e_result r = e2e_run(box, request);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk"}));
    // The tool names alone would be the same for the harness's default tool directory; the
    // recorded argv[0] shows that the copies in bin were the ones run.
    EXPECT_EQ(r.records[0].program, e2e_tool_word(bin, "balk"));
    EXPECT_EQ(r.records[1].program, e2e_tool_word(bin, "tursk"));
}

}  // namespace
