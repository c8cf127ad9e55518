// Quoting arguments so that the command-file reader gives them back whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "startup_test_support.h"

namespace {

std::string quoted(const char* argument) {
    char* text = argfile_quote(argument);
    std::string result = text;
    std::free(text);
    return result;
}

TEST_F(ArgfileTest, QuoteChoosesTheQuoteTheTextLacks) {
    EXPECT_EQ(quoted("a b"), "'a b'");
    EXPECT_EQ(quoted("it's"), "\"it's\"");
    // Both kinds: it opens with the double quote, whose first use comes later,
    // and goes on in single quotes from there.
    EXPECT_EQ(quoted("it's \"x\""), "\"it's \"'\"x\"'");
}

TEST_F(ArgfileTest, QuoteOfNothingIsTheSharedEmptyText) {
    char* empty = argfile_quote("");
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(argfile_quote(nullptr), empty);
}

TEST_F(ArgfileTest, QuotedTextsReadBackUnchanged) {
    const std::vector<std::string> texts = {
        "plain",         "two words",    "it's",      "say \"hi\"",  "it's \"x\"",
        "\"'\"'\"'",     "'\"",          "\"'",       "D:\\tools\\", "a\\'b\"",
        "'a\\\"",        "\\",           "\\\"'\\",   "#;\t",        "x''\"\"y",
        "\\'\\\"\\'\\\"", "\"\\' mixed\"", "end\\'\"\\",
    };
    std::string file_content;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string line = quoted(text.c_str());
        EXPECT_EQ(read_args(line), std::vector<std::string>{text}) << "quoted as " << line;
        file_content += line + (file_content.size() % 2 ? " " : "\n");
    }
    // All of them in one file, separated by blanks and newlines.
    EXPECT_EQ(read_args(file_content), texts);
    EXPECT_TRUE(recorded_errors.empty());
}

}  // namespace
