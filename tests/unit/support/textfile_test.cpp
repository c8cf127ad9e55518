// Text files: opening with "-" for the standard streams and the reports of
// failed opens and closes; reading whole lines of any length and the exact
// end of the file; writing words, quoted by blanks, each with its separator.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "tests/unit/support/textfile_fixture.h"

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

// Reading lines: whole lines of any length, and the exact end of the file.
namespace {

// Every result of file_read_line up to and including the first null (at most
// a few more calls than the content has lines, so a fault cannot loop).
std::vector<std::string> read_all_lines(const scratch_file& file, size_t limit) {
    owned_name name(file.name());
    FILE* stream = file_open(name.ds, "r");
    std::vector<std::string> lines;
    dstring* first = nullptr;
    while (lines.size() < limit) {
        dstring* line = file_read_line(stream);
        if (line == nullptr) break;
        if (first == nullptr) first = line;
        EXPECT_EQ(line, first) << "every line comes in the shared buffer";
        lines.emplace_back(line->start, static_cast<size_t>(dstring_length(line)));
    }
    EXPECT_EQ(file_read_line(stream), nullptr) << "null stays null";
    file_close(stream);
    return lines;
}

struct read_case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;  // what comes before the null
};

TEST(TextfileRead, LinesUpToTheEndOfTheFile) {
    const std::string long_line(600, 'x');
    const std::string chunk_line(255, 'y');
    const read_case cases[] = {
        {"empty file", "", {""}},
        {"two lines with final newline", "a\nb\n", {"a", "b", ""}},
        {"two lines without final newline", "a\nb", {"a", "b"}},
        {"only a newline", "\n", {"", ""}},
        {"empty line inside", "a\n\nb", {"a", "", "b"}},
        {"600 characters", long_line + "\nz\n", {long_line, "z", ""}},
        {"600 characters at the end", long_line, {long_line}},
        {"255 characters, newline in the next chunk", chunk_line + "\nz", {chunk_line, "z"}},
        {"256 characters", chunk_line + "y\n", {chunk_line + "y", ""}},
        {"NUL byte inside", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const read_case& c : cases) {
        scratch_file file;
        file.write(c.content);
        EXPECT_EQ(read_all_lines(file, c.lines.size() + 3), c.lines) << c.name;
    }
}

TEST(TextfileRead, StreamAtEndGivesNullAtOnce) {
    scratch_file file;
    file.write("a\n");
    owned_name name(file.name());
    FILE* stream = file_open(name.ds, "r");
    std::fgetc(stream);
    std::fgetc(stream);
    std::fgetc(stream);  // meets the end
    EXPECT_EQ(file_read_line(stream), nullptr);
    file_close(stream);
}

}  // namespace

// Writing words: quoting by blanks, and the separator after each word.
namespace {

std::string written(void (*write)(FILE*, const char*, int), const char* text, int newline) {
    FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return "";
    write(stream, text, newline);
    std::rewind(stream);
    std::string bytes;
    for (int ch; (ch = std::getc(stream)) != EOF;) bytes += static_cast<char>(ch);
    std::fclose(stream);
    return bytes;
}

void write_plain(FILE* stream, const char* text, int newline) {
    file_write_arg(stream, text, newline);
}

void write_through_dstring(FILE* stream, const char* text, int newline) {
    owned_name ds(text);
    file_write_arg_ds(stream, ds.ds, newline);
}

struct write_case {
    const char* text;
    int newline;
    const char* expected;
};

TEST(TextfileWrite, QuotingAndSeparator) {
    const write_case cases[] = {
        {"abc", 0, "abc "},
        {"abc", 1, "abc\n"},
        {"a b", 0, "\"a b\" "},
        {"a b", 1, "\"a b\"\n"},
        {"\"a b\"", 0, "\"a b\" "},    // quoted already
        {"\"a b", 1, "\"a b\n"},       // begins with a quote: written as it is
        {"a\"b c", 0, "\"a\"b c\" "},  // inner quotes are not escaped
        {"a\"b", 0, "a\"b "},
        {" ", 0, "\" \" "},
        {"a\tb", 0, "a\tb "},  // only a blank asks for quotes
        {"", 0, " "},
        {"", 1, "\n"},
    };
    for (const write_case& c : cases) {
        EXPECT_EQ(written(write_plain, c.text, c.newline), c.expected) << "[" << c.text << "]";
        EXPECT_EQ(written(write_through_dstring, c.text, c.newline), c.expected)
            << "dstring [" << c.text << "]";
    }
}

// The words written to a named file come back as one line.
TEST(TextfileWrite, RoundTripThroughNamedFile) {
    scratch_file file;
    owned_name name(file.name());
    FILE* out = file_open(name.ds, "w");
    file_write_arg(out, "-o", 0);
    file_write_arg(out, "my file.obj", 0);
    file_write_arg(out, "a.c", 1);
    file_close(out);
    EXPECT_EQ(file.read(), "-o \"my file.obj\" a.c" + TEXT_LINE_END);

    FILE* in = file_open(name.ds, "r");
    dstring* line = file_read_line(in);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(dstring_text(line), "-o \"my file.obj\" a.c");
    file_close(in);
}

}  // namespace
