// Opening with "-" for the standard streams, and the reports of failed opens
// and closes.
#include <cstdlib>

#include "tests/unit/textfile/textfile_test_util.h"

namespace {

FILE* open_named(const std::string& name, const char* mode) {
    owned_name ds(name);
    return file_open(ds.ds, mode);
}

// Writes one word to the named file and closes it, which is where a failed
// write surfaces.
void write_word_and_close(const std::string& name, const char* mode) {
    FILE* stream = open_named(name, mode);
    file_write_arg(stream, "word", 1);
    file_close(stream);
}

TEST(TextfileOpen, DashIsAStandardStream) {
    bool dash_existed = plat_file_status("-") != PLAT_MISSING;
    owned_name dash("-");
    EXPECT_EQ(file_open(dash.ds, "r"), stdin);
    EXPECT_EQ(file_open(dash.ds, "rb"), stdin);
    EXPECT_EQ(file_open(dash.ds, "w"), stdout);
    EXPECT_EQ(file_open(dash.ds, "a"), stdout);
    if (!dash_existed) {
        EXPECT_EQ(plat_file_status("-"), PLAT_MISSING) << "no file named -";
    }
}

// Closing the standard streams leaves them open: the child can still see
// their descriptors afterwards.
TEST(TextfileOpenDeathTest, ClosingStandardStreamsLeavesThemOpen) {
    EXPECT_EXIT(
        {
            owned_name dash("-");
            file_close(file_open(dash.ds, "r"));
            file_close(file_open(dash.ds, "w"));
            std::fprintf(stderr, "%d %d", fileno(stdin), fileno(stdout));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^0 1$");
}

struct open_failure_case {
    const char* mode;
    const char* message;
};

TEST(TextfileOpenDeathTest, OpenFailureReportedByDefaultReporter) {
    scratch_file dir_probe;  // a name in the scratch area whose directory does not exist
    std::string name = dir_probe.name() + "_missing_dir/file.txt";
    const open_failure_case cases[] = {
        {"r", "cannot open file for reading: "},
        {"w", "cannot open file for writing: "},
    };
    for (const open_failure_case& c : cases) {
        EXPECT_EXIT(open_named(name, c.mode), testing::ExitedWithCode(1),
                    testing::Matcher<const std::string&>(c.message + name + "\n"))
            << c.mode;
    }
}

// Prints what it was given and ends the child with a status of its own, as
// the engine's reporter ends the run with its own message.
void recording_reporter(int error, const char* name) {
    std::fprintf(stderr, "reported %d %s\n", error, name != nullptr ? name : "(no name)");
    std::exit(5);
}

// Says what it saw and returns, which a reporter must not do.
void returning_reporter(int error, const char*) {
    std::fprintf(stderr, "returned %d\n", error);
}

TEST(TextfileOpenDeathTest, OpenFailureReachesInstalledReporter) {
    scratch_file dir_probe;
    std::string name = dir_probe.name() + "_missing_dir/file.txt";
    const struct {
        const char* mode;
        int error;
    } cases[] = {{"r", FILE_ERR_OPEN_READ}, {"w", FILE_ERR_OPEN_WRITE}};
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                file_set_reporter(recording_reporter);
                open_named(name, c.mode);
            },
            testing::ExitedWithCode(5),
            testing::Matcher<const std::string&>("reported " + std::to_string(c.error) + " " +
                                                 name + "\n"))
            << c.mode;
    }
    EXPECT_EXIT(
        {
            file_set_reporter(returning_reporter);
            open_named(name, "r");
            std::fprintf(stderr, "went on\n");
        },
        testing::ExitedWithCode(1), "^returned 1\n$");
}

TEST(TextfileCloseDeathTest, FailedFlushIsReported) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    EXPECT_EXIT(write_word_and_close("/dev/full", "w"), testing::ExitedWithCode(1),
                "^error while closing file\n$");
    EXPECT_EXIT(
        {
            file_set_reporter(recording_reporter);
            write_word_and_close("/dev/full", "w");
        },
        testing::ExitedWithCode(5), "^reported 3 \\(no name\\)\n$");
}

// A write error recorded on the stream counts even when the close itself
// succeeds: here a write to a stream open for reading only.
TEST(TextfileCloseDeathTest, RecordedWriteErrorIsReported) {
    scratch_file file;
    file.write("content\n");
    EXPECT_EXIT(
        {
            file_set_reporter(recording_reporter);
            write_word_and_close(file.name(), "r");
        },
        testing::ExitedWithCode(5), "^reported 3 \\(no name\\)\n$");
}

// Standard output stays open, but its write errors are reported all the same.
TEST(TextfileCloseDeathTest, WriteErrorOnStandardOutputIsReported) {
    if (!have_dev_full()) GTEST_SKIP() << "no /dev/full";
    EXPECT_EXIT(
        {
            if (std::freopen("/dev/full", "w", stdout) == nullptr) std::exit(9);
            write_word_and_close("-", "w");
        },
        testing::ExitedWithCode(1), "^error while closing file\n$");
}

TEST(TextfileClose, SuccessfulCloseReportsNothing) {
    scratch_file file;
    file_set_reporter(recording_reporter);  // would end the test program
    write_word_and_close(file.name(), "w");
    file_set_reporter(nullptr);
    EXPECT_EQ(file.read(), "word" + TEXT_LINE_END);
}

}  // namespace
