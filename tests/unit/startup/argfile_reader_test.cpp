// The command-file reader: separators, quoting, backslashes, continuation
// lines and the length limit, as a table of file contents.
#include <string>
#include <vector>

#include "startup_test_support.h"

namespace {

using args = std::vector<std::string>;
using kinds = std::vector<int>;

// The content is a std::string, not a C string, so that a case can hold a NUL byte. The label is
// used only for the trace on a failure.
struct reader_case {
    const char* what;
    std::string content;
    args expected;
    kinds errors;  // reported in this order; the recording reporter returns
};

std::string xs(int count) { return std::string(count, 'x'); }

// Around the limit, the first character that does not fit is reported and dropped, and what
// follows it starts a new argument. With 4098 characters the reader gives back 4096, loses the
// 4097th and returns the 4098th as "x". In the overlong quoted case only "c" survives of "abc",
// and the last quote then opens a section that nothing closes, hence the second quote error. The
// NUL case passes its length, 7, because the string constructor would otherwise stop at the NUL.
std::vector<reader_case> reader_cases() {
    // Built from the constant, while the labels below spell out 4096 and 4097. The backslash pair
    // case holds one character less than the limit plus the pair, 4095 + 2 = 4097.
    const std::string limit = xs(ARGFILE_MAX_ARG);
    return {
        {"plain, double, single quotes, trailing backslash",
         "a \"b c\" 'd\"e' f\\",
         {"a", "b c", "d\"e", "f\\"},
         {}},
        {"every kind of white space separates", " a\tb\r\nc\n\n", {"a", "b", "c"}, {}},
        {"only white space", " \t\r\n \n", {}, {}},
        {"empty input", "", {}, {}},
        {"empty quoted sections", "\"\" ''", {"", ""}, {}},
        {"quoted section inside an argument", "a\"b c\"d 'x'y", {"ab cd", "xy"}, {}},
        {"backslash before the closing quote keeps it and closes",
         "\"D:\\tools\\\" next",
         {"D:\\tools\\", "next"},
         {}},
        {"backslash pair inside quotes is kept", "\"a\\xb\" \"a\\'b\"", {"a\\xb", "a\\'b"}, {}},
        {"backslash before a quote opens a section", "\\\"x y\"", {"\\x y"}, {}},
        {"backslash before a blank stays and the blank separates", "a\\ b", {"a\\", "b"}, {}},
        {"continuation line skips the indentation", "x\\\n  \t y z", {"xy", "z"}, {}},
        {"continuation before an empty line ends the argument", "x\\\n\ny", {"x", "y"}, {}},
        {"continuation at the end of input", "x\\\n", {"x"}, {}},
        {"newline inside quotes becomes a blank, carriage return dropped",
         "'a\nb' \"c\r\nd\"",
         {"a b", "c d"},
         {}},
        {"backslash and newline inside quotes are dropped", "\"a\\\nb\"", {"ab"}, {}},
        {"no comment syntax", "# ; x;y", {"#", ";", "x;y"}, {}},
        {"NUL is an ordinary character but ends the C string",
         std::string("ab\0cd e", 7),
         {"ab", "e"},
         {}},
        {"quote not closed", "a \"b c", {"a", "b c"}, {ARGFILE_ERR_QUOTE}},
        {"backslash at the end inside quotes", "'b\\", {"b"}, {ARGFILE_ERR_QUOTE}},
        {"4096 characters at the end of input", limit, {limit}, {}},
        {"4096 characters then white space: the blank is dropped",
         limit + " next",
         {limit, "next"},
         {ARGFILE_ERR_TOO_LONG}},
        {"4098 characters: the 4097th is dropped, the rest is a new argument",
         xs(ARGFILE_MAX_ARG + 2),
         {limit, "x"},
         {ARGFILE_ERR_TOO_LONG}},
        {"quoted 4096 characters: the closing quote is one too many",
         "\"" + limit + "\"",
         {limit},
         {ARGFILE_ERR_TOO_LONG}},
        {"quoted backslash pair may take the argument to 4097 characters",
         "\"" + xs(ARGFILE_MAX_ARG - 1) + "\\y\"",
         {xs(ARGFILE_MAX_ARG - 1) + "\\y"},
         {ARGFILE_ERR_TOO_LONG}},
        {"overlong quoted section ends at once and the rest reads unquoted",
         "\"" + limit + "abc\"",
         {limit, "c"},
         {ARGFILE_ERR_TOO_LONG, ARGFILE_ERR_QUOTE, ARGFILE_ERR_TOO_LONG, ARGFILE_ERR_QUOTE}},
        {"backslash before the limit is stored, the next character is too long",
         xs(ARGFILE_MAX_ARG - 1) + "\\y",
         {xs(ARGFILE_MAX_ARG - 1) + "\\"},
         {ARGFILE_ERR_TOO_LONG}},
    };
}

// Reads the shared error list, so it has to be called after the reading it reports on. A stream
// has no name, so each error must come with an empty one.
kinds recorded_kinds() {
    kinds seen;
    for (const recorded_error& error : recorded_errors) {
        EXPECT_EQ(error.file_name, "") << "kind " << error.kind << " names no file";
        seen.push_back(error.kind);
    }
    return seen;
}

TEST_F(ArgfileTest, ReadsArgumentsByTheQuotingRules) {
    for (const reader_case& c : reader_cases()) {
        SCOPED_TRACE(c.what);
        // SetUp clears the list once for the whole test, not for each case. Without this line the
        // errors of earlier cases would be counted again.
        recorded_errors.clear();
        EXPECT_EQ(read_args(c.content), c.expected);
        EXPECT_EQ(recorded_kinds(), c.errors);
    }
}

}  // namespace
