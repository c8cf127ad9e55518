// Writing words: quoting by blanks, and the separator after each word.
#include <cstdio>

#include "tests/unit/textfile/textfile_test_util.h"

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
