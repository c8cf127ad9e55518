// Every word reaches the tool exactly as it was given, whatever characters
// it holds: odd source names through a real compile, and odd words passed
// to a tool with -Wa and -Wc, as the stand-ins' log shows them after their
// command files were read.
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using OddNames = E2eFixture;

// Words that the command-file reader would change, split or join if they
// were written as they stand, and characters that a shell or a program
// search would give a meaning.
const words odd_words = {
    "\"x\".c",    "a\"b\".c", "\"",      "it's.c", "a b.c", "a\tb.c",     "\xc3\xa9t\xc3\xa9.c",
    "\xff\xfe.c", "%d%s.c",   "a;b.c",   "*.c",    "?.c",   " lead.c",    "trail .c",
    "back\\",     "a\\\"b",   "-D\"1\"", "''",     "x'",    "two  blanks"};

// The names a source file may have on the platform; on Windows no file
// name holds a double quote, a tab, "*" or "?", and names are in the ANSI
// code page, so UTF-8 is left to the words.
std::vector<std::string> odd_source_names() {
    std::vector<std::string> names = {"it's.c",  "a b.c",    "%d%s.c",  "a;b.c",
                                      " lead.c", "trail .c", "sub\\x.c"};
#ifndef _WIN32
    for (const char* name :
         {"\"x\".c", "a\"b\".c", "a\tb.c", "*.c", "?.c", "\xc3\xa9t\xc3\xa9.c", "\xff\xfe.c"}) {
        names.push_back(name);
    }
#endif
    return names;
}

// The name in the platform's form: the program reads a backslash as a
// directory separator.
std::string file_name(const std::string& name) {
    std::string native = name;
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

TEST_F(OddNames, a_source_name_reaches_each_tool_as_given) {
    for (const std::string& name : odd_source_names()) {
        SCOPED_TRACE("[" + name + "]");
        ASSERT_TRUE(fresh_sandbox(&box, "odd-name"));
        e2e_write_file(box, file_name(name), "int a;\n");
        e2e_result r = e2e_velk(box, {"-c", name});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk"}));
        // The object lies in the current directory, named after the source.
        std::string base = name.substr(name.find_last_of('\\') + 1);
        std::string object = base.substr(0, base.rfind('.')) + ".obj";
        EXPECT_EQ(r.records[0].words.back(), name);
        EXPECT_TRUE(has_word(r.records[1].words, object));
        EXPECT_TRUE(e2e_file_exists(box, object));
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

TEST_F(OddNames, a_word_for_a_tool_reaches_it_as_given) {
    e2e_write_file(box, "a.c", "int a;\n");
    words args = {"-c"};
    for (const std::string& word : odd_words) args.insert(args.end(), {"-Wc", word, "-Wa", word});
    args.push_back("a.c");
    e2e_result r = e2e_velk(box, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk"}));
    for (const e2e_record& record : r.records) {
        SCOPED_TRACE(record.tool);
        for (const std::string& word : odd_words) {
            EXPECT_TRUE(has_word(record.words, word)) << "[" << word << "]";
        }
    }
}

}  // namespace
