// The messages of the default reporter and the reader's default settings.
#include <string>

#include "startup_test_support.h"

namespace {

using testing::ExitedWithCode;

// Each case sets the name and option in its own child process, so nothing leaks into the parent or
// into later tests. The null reporter leaves the installed one alone, which does not matter here
// because the default reporter is called directly.
TEST(ArgfileReporterDeathTest, EachKindHasItsMessageAndEndsTheProgram) {
    struct message_case {
        int kind;
        const char* file_name;
        const char* message;
    };
    // The name "x%s" must come out as it stands, which shows that a file name is not used as a
    // format. Kind 99 stands for values without a message of their own: they still end the program
    // with code 1.
    const message_case cases[] = {
        {ARGFILE_ERR_OPEN, "a b.cmd", "tool: error for file \"a b.cmd\"\n"},
        {ARGFILE_ERR_QUOTE, nullptr, "tool: missing terminating quote\n"},
        {ARGFILE_ERR_MEMORY, nullptr, "tool: not enough memory available\n"},
        {ARGFILE_ERR_NO_FILE, nullptr, "tool: option -f used without file\n"},
        {ARGFILE_ERR_READ, "x%s", "tool: error while reading file \"x%s\"\n"},
        {ARGFILE_ERR_NESTING, nullptr, "tool: maximum nesting of command files reached\n"},
        {ARGFILE_ERR_TOO_LONG, nullptr, "tool: argument too long\n"},
        {99, nullptr, "tool: unknown error\n"},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(
            {
                // The kind-4 text names "-f" whatever the option is.
                argfile_set_option("@");
                argfile_set_reporter("tool", nullptr);
                argfile_default_reporter(c.kind, c.file_name);
            },
            ExitedWithCode(1), whole(c.message));
    }
}

// Runs in the test process itself: if kind zero ended the program, the whole test run would stop
// here.
TEST(ArgfileReporterTest, KindZeroIsNoError) {
    testing::internal::CaptureStderr();
    argfile_default_reporter(0, "x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ArgfileReporterDeathTest, DefaultsAreTheLibraryNameAndReporter) {
    // A fresh process, untouched by the settings of the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No reporter or option is set in the child, so both the name in front of the message and the
    // exit come from the initial settings.
    EXPECT_EXIT(
        {
            arg_vector given({"prog", "-f"});
            int argc = given.argc();
            char** argv = given.argv();
            argfile_expand(&argc, &argv);
        },
        ExitedWithCode(1), whole("kvn_argfile: option -f used without file\n"));
}

using ArgfileSettingsDeathTest = ArgfileTest;

// SetUp has installed record_error. The null reporter must leave it in place, so the missing file
// name is recorded and expand returns instead of ending the program.
TEST_F(ArgfileSettingsDeathTest, ProgramNameIsReplacedButTheReporterOnlyWhenGiven) {
    argfile_set_reporter("velk", nullptr);
    expand({"prog", "-f"});
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NO_FILE, ""}}));
    // Calls the default reporter directly, because the installed one only records. The name set
    // above is still in force in the child.
    EXPECT_EXIT(argfile_default_reporter(ARGFILE_ERR_NO_FILE, nullptr), ExitedWithCode(1),
                whole("velk: option -f used without file\n"));
}

}  // namespace
