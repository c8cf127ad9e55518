// Options that end the run: a value missing at the end of the arguments,
// and options that match no row.
#include "tests/unit/engine/options_fixture.h"

namespace {

using OptionsDeathTest = OptionsTest;

struct error_case {
    std::vector<std::string> args;
    // Not always the argument itself: -Ex and -Emx are both reported as -E.
    const char* line;  // the whole error stream
};

// EXPECT_EXIT evaluates feed in a child process, so options handled before the failing one, such
// as -DX or -o=x, never reach the engine of this process and the cases need no restart between
// them.
TEST_F(OptionsDeathTest, ReportsAndExitsWithStatus1) {
    const error_case cases[] = {
        {{"-o"}, "velk: E 021: missing argument for option: -o\n"},
        {{"-Wa"}, "velk: E 021: missing argument for option: -Wa\n"},
        {{"--output"}, "velk: E 021: missing argument for option: --output\n"},
        {{"-p"}, "velk: E 021: missing argument for option: -p\n"},
        {{"-DX", "--define_macro"}, "velk: E 021: missing argument for option: --define_macro\n"},
        {{"-xyz"}, "velk: E 022: unrecognized command line option: -xyz\n"},
        {{"-"}, "velk: E 022: unrecognized command line option: -\n"},
        {{"-D"}, "velk: E 022: unrecognized command line option: -D\n"},
        {{"-C"}, "velk: E 022: unrecognized command line option: -C\n"},
        {{"-r"}, "velk: E 022: unrecognized command line option: -r\n"},
        {{"-fptrapx"}, "velk: E 022: unrecognized command line option: -fptrapx\n"},
        {{"--outputx"}, "velk: E 022: unrecognized command line option: --outputx\n"},
        {{"-o=x", "-W"}, "velk: E 022: unrecognized command line option: -W\n"},
        {{"-Ex"}, "velk: E 022: unrecognized command line option: -E\n"},
        {{"-Emx"}, "velk: E 022: unrecognized command line option: -E\n"},
    };
    for (const error_case& c : cases) {
        // The last word is the one that fails, so the case {-o=x, -W} is labelled -W.
        SCOPED_TRACE(c.args.back());
        // A matcher built from a std::string compares for equality; a plain string here would be a
        // regular expression that could match just part of the output.
        EXPECT_EXIT(feed(c.args), ::testing::ExitedWithCode(1),
                    ::testing::Matcher<const std::string&>(std::string(c.line)));
    }
}

}  // namespace
