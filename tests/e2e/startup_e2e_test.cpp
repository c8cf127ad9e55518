// The control program's start-up seen from outside: "-V", "-?", no
// arguments, options from a command file, and a command file that is missing.
#include <regex>

#include "tests/e2e/harness.h"

namespace {

using StartupE2e = E2eFixture;

// Title padded to the width, version line, copyright line.
const std::regex banner_form("KORVEN [^\n]*   v[^\n ]+r[^\n ]+ Build [^\n ]+\n[^\n]+\n");
const char* const usage_synopsis = "Usage: \n\tvelk [option]... file... [control]...\n";

// The whole listing of the working directory is compared, so a file too many fails as surely as
// one missing, and the inputs must stand in the order in which e2e_list_files gives them.
void expect_nothing_left(const e2e_sandbox& box, const std::vector<std::string>& inputs) {
    EXPECT_EQ(e2e_list_files(box.work_dir), inputs);
    EXPECT_TRUE(e2e_list_files(box.tmp_dir).empty());
}

// "-V" ends the run before anything else is looked at, wherever it stands.
TEST_F(StartupE2e, VersionPrintsTheBannerOnlyAndStartsNothing) {
    // In the second call a source that was never written and an odd option stand on either side of
    // "-V"; status 0 and an error stream holding the banner alone show that neither was complained
    // about.
    const std::vector<std::vector<std::string>> calls = {{"-V"},
                                                         {"-c", "missing.c", "-V", "-bogus"}};
    for (const std::vector<std::string>& args : calls) {
        e2e_result r = e2e_velk(box, args);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exit_code, 0) << args[0];
        EXPECT_EQ(r.signal, 0) << args[0];
        // regex_match must cover the whole text, so one more line before or after the banner fails
        // here.
        EXPECT_TRUE(std::regex_match(r.err, banner_form)) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_TRUE(r.records.empty()) << args[0];
        expect_nothing_left(box, {});
    }
}

// "-?", "--help" (also among other arguments), an empty command line and a
// command file holding nothing all print the banner and the same usage.
TEST_F(StartupE2e, HelpPrintsBannerAndUsage) {
    // Blanks, a tab and line ends only: the file exists but gives no word, which has to count like
    // the empty command line.
    e2e_write_file(box, "empty.cmd", " \n\t\n");
    e2e_result version = e2e_velk(box, {"-V"});
    e2e_result help = e2e_velk(box, {"-?"});
    // Offset 1 means that exactly one character comes before the synopsis.
    EXPECT_EQ(help.out.find(usage_synopsis), std::size_t{1}) << help.out;
    EXPECT_EQ(help.out.back(), '\n');
    const std::vector<std::vector<std::string>> calls = {
        {"-?"}, {"--help"}, {"-c", "missing.c", "--help", "-bogus"}, {}, {"-f", "empty.cmd"}};
    for (const std::vector<std::string>& args : calls) {
        std::string shown = args.empty() ? "(none)" : args[0];
        e2e_result r = e2e_velk(box, args);
        EXPECT_EQ(r.exit_code, 0) << shown;
        EXPECT_EQ(r.err, version.err) << shown;
        EXPECT_EQ(r.out, help.out) << shown;
        EXPECT_TRUE(r.records.empty()) << shown;
    }
    // All the runs share one sandbox, so a file left by any of them shows up here.
    expect_nothing_left(box, {"empty.cmd"});
}

TEST_F(StartupE2e, OptionsFromACommandFileCountLikeTheCommandLine) {
    e2e_write_file(box, "v.cmd", "-V\n");
    // The quotes are part of the file, which holds "-?" in double quotes and no line end: the
    // quotes must be taken off, and the last word must count without a newline after it.
    e2e_write_file(box, "h.cmd", "\"-?\"");
    e2e_write_file(box, "outer.cmd", "-f v.cmd");
    e2e_result version = e2e_velk(box, {"-V"});
    e2e_result help = e2e_velk(box, {"-?"});
    struct call {
        std::vector<std::string> args;
        // Points to one of the two results above, which outlive the table.
        const e2e_result* like;
    };
    const call calls[] = {
        {{"-f", "v.cmd"}, &version},
        {{"-fv.cmd"}, &version},
        {{"-f", "outer.cmd"}, &version},
        {{"-f", "h.cmd"}, &help},
    };
    for (const call& c : calls) {
        e2e_result r = e2e_velk(box, c.args);
        EXPECT_EQ(r.exit_code, 0) << c.args.back();
        EXPECT_EQ(r.err, c.like->err) << c.args.back();
        EXPECT_EQ(r.out, c.like->out) << c.args.back();
    }
}

TEST_F(StartupE2e, CommandFileFromStandardInput) {
    e2e_request request;
    request.args = {"-f", "-"};
    request.input = "-V\n";
    e2e_result r = e2e_run(box, request);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(std::regex_match(r.err, banner_form)) << r.err;
    // The prompt goes to standard output, which a plain "-V" leaves empty; the banner still goes
    // to the error stream.
    EXPECT_EQ(r.out, "Enter command line options:          \n");
}

TEST_F(StartupE2e, MissingCommandFileIsAnError) {
    e2e_result r = e2e_velk(box, {"-f", "missing.cmd"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "velk: E 008: cannot open file for reading: missing.cmd\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.records.empty());
    expect_nothing_left(box, {});
}

TEST_F(StartupE2e, ResponseFilesGiveTheirWordsWhereTheyStand) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "defs.rsp", "'-DNAME=\\\"fw app\\\"' -DP=C:\\\\x @more.rsp\n");
    // Reached only through defs.rsp. That the tools end with tursk below, with no link step after
    // it, shows that this nested -c took effect.
    e2e_write_file(box, "more.rsp", "-c");
    e2e_result r = e2e_velk(box, {"-DA=1", "@defs.rsp", "-DZ=2", "a.c"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (std::vector<std::string>{"balk", "tursk"}));
    const std::vector<std::string>& words = r.records[0].words;
    // Has to stop the test when it fails, since the range below reads up to begin() + 5.
    ASSERT_GE(words.size(), 5u);
    // Word 0 is skipped. The words of defs.rsp must come between -DA=1 and -DZ=2, the place where
    // @defs.rsp stood.
    EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.begin() + 5),
              (std::vector<std::string>{"-DA=1", "-DNAME=\"fw app\"", "-DP=C:\\x", "-DZ=2"}));
}

TEST_F(StartupE2e, AtWordsThatNameNoReadableFileAreTakenAsBefore) {
    // A directory exists under the name but cannot be read as a response file, so its word must
    // fare like that of the missing one.
    e2e_make_dir(box, "dir.rsp");
    // The message depends on the form of the word: with the .rsp ending it counts as an input file
    // (E 016), without one as a control (E 014). Either way the @ stays in the word reported.
    const std::pair<std::string, std::string> cases[] = {
        {"@missing.rsp", "velk: E 016: unhandled input file: @missing.rsp\n"},
        {"@dir.rsp", "velk: E 016: unhandled input file: @dir.rsp\n"},
        {"@missing", "velk: E 014: invalid control: @missing\n"},
    };
    for (const auto& [word, message] : cases) {
        e2e_result r = e2e_velk(box, {word});
        EXPECT_EQ(r.exit_code, 1) << word;
        EXPECT_EQ(r.err, message);
        EXPECT_TRUE(r.records.empty());
    }
}

}  // namespace
