// Command files: reading their arguments, quoting for them, the expansion of
// command-file options, and the reporter with its settings.
#include "startup/argfile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/unit/startup/startup_fixture.h"

// ---- reading a command file -----------------------------------------------------------------
// The command-file reader: separators, quoting, backslashes, continuation
// lines and the length limit, as a table of file contents.

namespace {

using args = std::vector<std::string>;
using kinds = std::vector<int>;

// A row of either reader table. The content is a std::string and not a C string because one row in
// each table holds a NUL byte in the middle, which a C string would cut short. An empty errors
// list is a check too: the row then fails if anything is reported.
struct reader_case {
    const char* what;
    std::string content;
    args expected;
    kinds errors;  // reported in this order; the recording reporter returns
};

std::string xs(int count) {
    return std::string(count, 'x');
}

// Repeats a text of several characters, as xs cannot: 4096 times a backslash and an x is 8192
// characters of input that must come out as one word of 4096.
std::string repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

std::vector<reader_case> reader_cases() {
    // The longest argument that still fits. After 4096 x's the next character is consumed and
    // lost, be it a blank, a closing quote or another x. In the row that adds abc, a is lost and
    // ends the section unclosed, b is lost in unquoted reading, c begins a new argument, and the
    // last quote opens a section that the input does not close: four reports in that order.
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

// Reduces the recorded errors to their kinds, in order, for comparison with a row. On the way it
// checks that the readers pass no file name; record_error stores a null name as an empty string,
// so both forms pass here.
kinds recorded_kinds() {
    kinds seen;
    for (const recorded_error& error : recorded_errors) {
        EXPECT_EQ(error.file_name, "") << "kind " << error.kind << " names no file";
        seen.push_back(error.kind);
    }
    return seen;
}

TEST_F(Argfile, ReadsArgumentsByTheQuotingRules) {
    for (const reader_case& c : reader_cases()) {
        SCOPED_TRACE(c.what);
        // The fixture clears the list once per test, not per row; without this, the reports of
        // earlier rows would count against later ones. The kinds are compared after read_args
        // because that call fills the list.
        recorded_errors.clear();
        EXPECT_EQ(read_args(c.content), c.expected);
        EXPECT_EQ(recorded_kinds(), c.errors);
    }
}

// The response-file reader: white space, both quotes and the backslash as
// build systems write them for compilers of the GCC family.
std::vector<reader_case> response_cases() {
    // Unlike in the table above, the white space or closing quote after 4096 characters is
    // accepted. In the last row a is lost, which reports both the length and the open quote; b
    // begins a new word, and the quote after it opens a section with a blank and c that the input
    // leaves open, hence the second quote report.
    const std::string limit = xs(ARGFILE_MAX_ARG);
    return {
        {"plain, double and single quotes", "a \"b c\" 'd e'", {"a", "b c", "d e"}, {}},
        {"every kind of white space separates",
         " a\tb\nc\vd\fe\r\nf \n",
         {"a", "b", "c", "d", "e", "f"},
         {}},
        {"only white space", " \t\r\n\v\f", {}, {}},
        {"empty quoted sections", "\"\" ''", {"", ""}, {}},
        {"quoted sections inside a word", "a\"b c\"d 'x'y", {"ab cd", "xy"}, {}},
        {"the other quote stands for itself", "'say \"hi\"' \"it's\"", {"say \"hi\"", "it's"}, {}},
        {"a definition as a build system writes it",
         "\"-DAPP_NAME=\\\"fw app\\\"\"",
         {"-DAPP_NAME=\"fw app\""},
         {}},
        {"backslash takes a blank, a quote, a backslash",
         "a\\ b \\\"x\\' c\\\\d",
         {"a b", "\"x'", "c\\d"},
         {}},
        {"backslash inside single quotes too", "'it\\'s' 'a\\\\b'", {"it's", "a\\b"}, {}},
        {"backslash before an ordinary character", "a\\bc", {"abc"}, {}},
        {"a directory with backslashes doubled",
         "\"C:\\\\tools\\\\\" next",
         {"C:\\tools\\", "next"},
         {}},
        {"backslash and line end: the line end is kept", "x\\\ny", {"x\ny"}, {}},
        {"line end inside quotes is kept", "'a\nb'", {"a\nb"}, {}},
        {"final backslash is dropped", "f\\", {"f"}, {}},
        {"no comment syntax", "# ; x;y", {"#", ";", "x;y"}, {}},
        {"NUL is an ordinary character but ends the C string",
         std::string("ab\0cd e", 7),
         {"ab", "e"},
         {}},
        {"quote not closed", "a \"b c", {"a", "b c"}, {ARGFILE_ERR_QUOTE}},
        {"backslash at the end inside quotes", "'b\\", {"b"}, {ARGFILE_ERR_QUOTE}},
        {"4096 characters, then white space", limit + " next", {limit, "next"}, {}},
        {"quoted 4096 characters", "\"" + limit + "\"", {limit}, {}},
        {"escaped characters count once", repeated("\\x", ARGFILE_MAX_ARG), {limit}, {}},
        {"4098 characters: the 4097th is dropped, the rest is a new word",
         xs(ARGFILE_MAX_ARG + 2),
         {limit, "x"},
         {ARGFILE_ERR_TOO_LONG}},
        {"overlong quoted word: its quote is closed, the rest reads unquoted",
         "'" + limit + "ab' c",
         {limit, "b c"},
         {ARGFILE_ERR_TOO_LONG, ARGFILE_ERR_QUOTE, ARGFILE_ERR_QUOTE}},
    };
}

TEST_F(Argfile, ReadsResponseWordsByTheirRules) {
    for (const reader_case& c : response_cases()) {
        SCOPED_TRACE(c.what);
        recorded_errors.clear();
        // The reader is passed in as a function, so the same handling of content and errors serves
        // both sets of rules.
        EXPECT_EQ(read_args(c.content, argfile_next_response_arg), c.expected);
        EXPECT_EQ(recorded_kinds(), c.errors);
    }
}

}  // namespace

// ---- quoting --------------------------------------------------------------------------------
// Quoting arguments so that the command-file reader gives them back whole.

namespace {

std::string quoted(const char* argument) {
    // The text belongs to the caller, so it is copied and freed at once. Do not pass an empty
    // argument: the result is then a pointer shared between calls, which this free would release.
    char* text = argfile_quote(argument);
    std::string result = text;
    std::free(text);
    return result;
}

TEST_F(Argfile, QuoteChoosesTheQuoteTheTextLacks) {
    EXPECT_EQ(quoted("a b"), "'a b'");
    EXPECT_EQ(quoted("it's"), "\"it's\"");
    // Both kinds: it opens with the double quote, whose first use comes later,
    // and goes on in single quotes from there.
    EXPECT_EQ(quoted("it's \"x\""), "\"it's \"'\"x\"'");
}

TEST_F(Argfile, QuoteOfNothingIsTheSharedEmptyText) {
    // Both calls give the same pointer, so it belongs to no single caller and is not freed here.
    char* empty = argfile_quote("");
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(argfile_quote(nullptr), empty);
}

TEST_F(Argfile, QuotedTextsReadBackUnchanged) {
    // Backslashes next to quotes are the hard part, because the reader keeps them in the text: a
    // lone backslash, one at the end and both quotes in turn have to survive.
    const std::vector<std::string> texts = {
        "plain",   "two words", "it's",        "say \"hi\"",     "it's \"x\"",    "\"'\"'\"'",
        "'\"",     "\"'",       "D:\\tools\\", "a\\'b\"",        "'a\\\"",        "\\",
        "\\\"'\\", "#;\t",      "x''\"\"y",    "\\'\\\"\\'\\\"", "\"\\' mixed\"", "end\\'\"\\",
    };
    std::string file_content;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string line = quoted(text.c_str());
        // The vector of one text demands that the line reads as exactly one argument: a gap
        // between two quoted sections would split it.
        EXPECT_EQ(read_args(line), std::vector<std::string>{text}) << "quoted as " << line;
        // The parity of the length so far, taken before the line is added, picks the separator:
        // the first text sees length 0 and gets a newline.
        file_content += line + (file_content.size() % 2 ? " " : "\n");
    }
    // All of them in one file, separated by blanks and newlines.
    EXPECT_EQ(read_args(file_content), texts);
    // SetUp emptied the list and the loop does not clear it, so this covers the single lines and
    // the joined file together.
    EXPECT_TRUE(recorded_errors.empty());
}

}  // namespace

// ---- expansion ------------------------------------------------------------------------------
// Expansion of command-file options in an argument vector.

namespace {

using args = std::vector<std::string>;

// The name as a word of a response file, where a backslash (Windows'
// separator) takes the next character: each one doubled.
std::string response_word(const std::string& name) {
    std::string word;
    for (char c : name) {
        // D:\a becomes D:\\a, which the response-file reader turns back into D:\a. Names without a
        // backslash come out unchanged.
        if (c == '\\') word += '\\';
        word += c;
    }
    return word;
}

class ArgfileExpansion : public Argfile {
   protected:
    // Made anew for each test and removed with the fixture, so the files of one test are not seen
    // by another.
    temp_dir dir;

    // A chain of files: level1 names level2 (the reference put before the
    // name) and so on; the last one holds the word "deep". Returns the name
    // of the first.
    std::string write_chain(int levels, const std::string& reference = "-f ") {
        // Runs from the last file to the first, though the order does not matter: the names are
        // known beforehand and the files are read later. With 2 levels, level2 holds deep and
        // level1 holds the reference and the path of level2.
        for (int level = levels; level >= 1; --level) {
            std::string next = dir.path("level" + std::to_string(level + 1));
            // The reference also tells which reader will see the name: the response-file reader
            // takes single backslashes away, while the command-file reader keeps those of a path.
            if (reference == "@") next = response_word(next);
            // The last level leaves next unused, so no file refers to a name that was not written.
            std::string content = level == levels ? std::string("deep") : reference + next;
            dir.write("level" + std::to_string(level), content);
        }
        return dir.path("level1");
    }
};

// The new vector is the expansion's own; the caller's strings go into it as
// they are, and only the arguments read from files are copies, which the
// release frees (a caller's string freed, or one of the copies left, shows
// under the sanitizers).
TEST_F(ArgfileExpansion, WithoutOptionTheCallersStringsAreHandedOn) {
    arg_vector given({"prog", "a.c", "-o", "out"});
    int argc = given.argc();
    char** argv = given.argv();
    argfile_expand(&argc, &argv);
    // The vector is new even with nothing to expand. This is an ASSERT because the release below
    // must not be given the caller's own array.
    ASSERT_NE(argv, given.argv());
    EXPECT_EQ(vector_strings(argc, argv), given.storage);
    // Compares addresses, not texts: an equal string at another address would be a copy.
    for (int i = 0; i < argc; ++i) EXPECT_EQ(argv[i], given.pointers[i]) << "element " << i;
    argfile_free_argv(argc, argv);
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpansion, TheCallersStringsStayTheCallersThroughNestedFiles) {
    // The inner file is written first because its path goes into the text of the outer one.
    std::string inner = dir.write("inner", "c d\n");
    std::string outer = dir.write("outer", "b -f " + inner + "\n");
    arg_vector given({"prog", "a", "-f", outer, "e"});
    int argc = given.argc();
    char** argv = given.argv();
    argfile_expand(&argc, &argv);
    ASSERT_EQ(vector_strings(argc, argv), (args{"prog", "a", "b", "c", "d", "e"}));
    EXPECT_EQ(argv[0], given.pointers[0]);
    EXPECT_EQ(argv[1], given.pointers[1]);
    // The option and its file name, elements 2 and 3, give way to b, c and d, so e moves from
    // index 4 to 5.
    EXPECT_EQ(argv[5], given.pointers[4]);
    for (int i = 2; i <= 4; ++i) {
        for (char* caller : given.pointers) EXPECT_NE(argv[i], caller) << "element " << i;
    }
    argfile_free_argv(argc, argv);
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpansion, FileNameAttachedOrSeparate) {
    std::string file = dir.write("opts", "-x 'y z'\n");
    // What follows -f in the element is the name; if nothing follows, the next element is. Either
    // way the name leaves the vector together with the option.
    EXPECT_EQ(expand({"prog", "-f" + file, "a"}), (args{"prog", "-x", "y z", "a"}));
    EXPECT_EQ(expand({"prog", "a", "-f", file}), (args{"prog", "a", "-x", "y z"}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpansion, OptionAsLastElementHasNoFile) {
    // The option is dropped although it names nothing, and because the recording reporter returns,
    // the expansion finishes with the other elements.
    EXPECT_EQ(expand({"prog", "a", "-f"}), (args{"prog", "a"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NO_FILE, ""}}));
}

TEST_F(ArgfileExpansion, TwentyFourNestedFilesAreExpanded) {
    // The deepest chain that passes without a report; with one file more, in the next test, the
    // nesting is reported.
    EXPECT_EQ(expand({"prog", "-f", write_chain(24), "last"}), (args{"prog", "deep", "last"}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpansion, TwentyFiveNestedFilesAreTooDeep) {
    // The resulting strings are not compared here; what counts is that the whole chain gives one
    // report, not one for each level.
    expand({"prog", "-f", write_chain(25)});
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NESTING, ""}}));
}

TEST_F(ArgfileExpansion, FileNamingItselfIsTooDeep) {
    std::string self = dir.path("self");
    // Each reading replaces the option by an a and the same option again, so the vector grows by
    // one element a time: prog, 25 times a and the option that is left make 27.
    dir.write("self", "a -f" + self);
    args result = expand({"prog", "-f", self});
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NESTING, ""}}));
    // Each of the 25 passes read the file once more before giving up.
    EXPECT_EQ(result.size(), 1u + 25u + 1u);
}

// Keeps "-fptrap..." as an option; swallows "-o" together with its value.
int test_filter(char** element, char** next) {
    (void)next;
    // The return value tells how many elements are kept as they are: 1 for this one, 2 for this
    // one and its value. With 0 the element goes on to the command-file test. The comparison stops
    // after seven characters, so -fptrap with a suffix matches too.
    if (std::strncmp(*element, "-fptrap", 7) == 0) return 1;
    if (std::strcmp(*element, "-o") == 0) return 2;
    return 0;
}

TEST_F(ArgfileExpansion, FilterProtectsOptionsThatLookLikeCommandFiles) {
    // Without a filter, -fptrap is the option -f with the file name ptrap attached. The check
    // relies on the working directory holding no file of that name.
    EXPECT_EQ(expand({"prog", "-fptrap"}), (args{"prog"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_OPEN, "ptrap"}}));

    recorded_errors.clear();
    argfile_set_filter(test_filter);
    std::string file = dir.write("opts", "inner");
    // -fptrap is kept, then -o takes the following -f with it, so the second -f is the one that
    // reads the file. The final -o claims a value that is not there, which must not carry the
    // expansion past the end of the vector.
    EXPECT_EQ(expand({"prog", "-fptrap", "-o", "-f", "-f", file, "-o"}),
              (args{"prog", "-fptrap", "-o", "-f", "inner", "-o"}));
    EXPECT_TRUE(recorded_errors.empty());
}

// Rewrites "-@" to "-f" in place, before the command-file test.
int rewriting_filter(char** element, char** next) {
    (void)next;
    // Turns -@name into -fname without changing its length; the 0 below then sends the changed
    // element on to the command-file test. The write needs a modifiable string, which arg_vector
    // provides.
    if (std::strncmp(*element, "-@", 2) == 0) (*element)[1] = 'f';
    return 0;
}

TEST_F(ArgfileExpansion, FilterMayChangeTheElementInPlace) {
    argfile_set_filter(rewriting_filter);
    std::string file = dir.write("opts", "inner");
    EXPECT_EQ(expand({"prog", "-@" + file}), (args{"prog", "inner"}));
}

TEST_F(ArgfileExpansion, OptionTextCanBeChangedOrSwitchedOff) {
    std::string file = dir.write("opts", "inner");
    // The result is the option character now in force, or 0 when the option is switched off, as
    // the calls below show. With @ set, -f is an ordinary element and its file name stays beside
    // it.
    EXPECT_EQ(argfile_set_option("@"), '@');
    EXPECT_EQ(expand({"prog", "@" + file, "-f", file}), (args{"prog", "inner", "-f", file}));

    EXPECT_EQ(argfile_set_option(""), 0);
    EXPECT_EQ(expand({"prog", "-f", file}), (args{"prog", "-f", file}));
    // Null switches the option off like the empty text; the @ set earlier is plain text from here
    // on.
    EXPECT_EQ(argfile_set_option(nullptr), 0);
    EXPECT_EQ(expand({"prog", "@" + file}), (args{"prog", "@" + file}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpansion, FilesThatCannotBeOpened) {
    std::string missing = dir.path("missing");
    std::string directory = dir.path("subdir");
    std::filesystem::create_directory(directory);
    // On some systems a directory can be opened for reading, yet it has to be reported as a file
    // that cannot be opened. Both options are dropped and the expansion goes on to a.
    EXPECT_EQ(expand({"prog", "-f", missing, "-f" + directory, "a"}), (args{"prog", "a"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_OPEN, missing},
                                                            {ARGFILE_ERR_OPEN, directory}}));
}

TEST_F(ArgfileExpansion, UnreadableFile) {
    std::string file = dir.write("locked", "secret");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // Some users, such as root, can read a file whatever its permissions, so a trial opening
    // decides whether the test can show anything. GTEST_SKIP leaves the function.
    if (std::FILE* probe = std::fopen(file.c_str(), "r")) {
        std::fclose(probe);
        GTEST_SKIP() << "permissions do not stop this user from reading";
    }
    EXPECT_EQ(expand({"prog", "-f", file}), (args{"prog"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_OPEN, file}}));
}

TEST_F(ArgfileExpansion, ReadErrorIsReported) {
    // Reading the start of the process's own memory fails (nothing is mapped
    // at address 0), which must not pass for the end of the file.
    const char* failing = "/proc/self/mem";
    // The /proc file system belongs to Linux; where it is missing the test has nothing to read.
    if (plat_file_status(failing) == PLAT_MISSING) GTEST_SKIP() << "no " << failing;
    // The file opens and the reading fails, so the kind is ARGFILE_ERR_READ and not
    // ARGFILE_ERR_OPEN, and nothing of the file enters the vector.
    EXPECT_EQ(expand({"prog", "-f", failing}), (args{"prog"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_READ, failing}}));
}

TEST_F(ArgfileExpansion, StandardInputAfterThePrompt) {
    for (const args& form : {args{"prog", "-f-", "z"}, args{"prog", "-f", "-", "z"}}) {
        SCOPED_TRACE(form[1]);
        // Standard input is reopened for each form, as the form before has used up its content.
        ASSERT_NE(std::freopen(dir.write("stdin", "a 'b c'\n").c_str(), "r", stdin), nullptr);
        // The capture has to start before expand, which writes the prompt. GetCapturedStdout ends
        // it, so the next form can start its own.
        testing::internal::CaptureStdout();
        args result = expand(form);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Enter command line options:          \n");
        EXPECT_EQ(result, (args{"prog", "a", "b c", "z"}));
    }
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpansion, BinaryDataEndsWithoutHarm) {
    std::string bytes;
    // A fixed start value gives the same bytes in each run, so a failure can be repeated.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        // Takes the top byte of a 32-bit state, as the low bits of such a generator repeat after
        // short cycles.
        bytes += static_cast<char>(state >> 24);
    }
    std::string file = dir.write("binary", bytes);
    // Should the bytes happen to name standard input, it holds nothing.
    ASSERT_NE(std::freopen(dir.write("empty", "").c_str(), "r", stdin), nullptr);
    args result = expand({"prog", "-f", file});
    // An ASSERT, since the next check reads element 0.
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result[0], "prog");
    for (const recorded_error& error : recorded_errors) {
        // The bytes may name further files or leave a quote open, nothing else.
        EXPECT_TRUE(error.kind == ARGFILE_ERR_QUOTE || error.kind == ARGFILE_ERR_OPEN ||
                    error.kind == ARGFILE_ERR_TOO_LONG)
            << "kind " << error.kind;
    }
}

TEST_F(ArgfileExpansion, LargeCommandFile) {
    // About 50 MB: 500000 arguments of 100 characters, one a line.
    const int count = 500000;
    std::string file = dir.path("large");
    {
        // The inner block closes the stream, which writes out its buffer, before the expansion
        // opens the file.
        std::ofstream out(file, std::ios::binary);
        std::string word(99, 'w');
        // 99 w's and the last digit of the index make 100 characters, with the newline 101 bytes,
        // so the file has 50.5 million bytes.
        for (int i = 0; i < count; ++i) out << word << (i % 10) << '\n';
    }
    // Works on the vector directly and not through expand, which would copy every string into a
    // second vector.
    arg_vector given({"prog", "-f", file});
    int argc = given.argc();
    char** argv = given.argv();
    argfile_expand(&argc, &argv);
    ASSERT_EQ(argc, count + 1);
    EXPECT_EQ(argv[argc], nullptr);
    EXPECT_EQ(std::string(argv[1]), std::string(99, 'w') + "0");
    // The program name fills index 0, so the last argument is at index count; its line was written
    // for i = 499999 and ends in 9.
    EXPECT_EQ(std::string(argv[count]), std::string(99, 'w') + "9");
    argfile_free_argv(argc, argv);
    EXPECT_TRUE(recorded_errors.empty());
}

// ---- response files

class ResponseFiles : public ArgfileExpansion {
   protected:
    void SetUp() override {
        // The base version comes first because it switches response files off; in the other order
        // they would stay off for the test.
        ArgfileExpansion::SetUp();
        argfile_set_response_files(1);
    }
};

TEST_F(ResponseFiles, AreExpandedInPlaceByTheirRules) {
    std::string file = dir.write("opts.rsp", "-DA=\\\"x\\ y\\\" 'b c'\n");
    EXPECT_EQ(expand({"prog", "a", "@" + file, "z"}),
              (args{"prog", "a", "-DA=\"x y\"", "b c", "z"}));
    argfile_set_response_files(0);
    EXPECT_EQ(expand({"prog", "@" + file}), (args{"prog", "@" + file}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ResponseFiles, WordsThatNameNoReadableFileStandForThemselves) {
    std::string directory = dir.path("subdir");
    std::filesystem::create_directory(directory);
    std::string file = dir.write("opts", "inner");
    // Neither the missing file nor the directory is reported here, unlike with -f. A lone @ has no
    // name, and of @@ one @ is taken off, which leaves a path beginning with @ that does not
    // exist.
    const args words = {"prog", "@" + dir.path("missing"), "@" + directory, "@", "@@" + file};
    EXPECT_EQ(expand(words), words);
    // The program name is never a response file.
    EXPECT_EQ(expand({"@" + file, "x"}), (args{"@" + file, "x"}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ResponseFiles, NestAndMixWithCommandFiles) {
    // The command file is read by its own rules, so the path after @ is written plainly, while the
    // path inside first.rsp goes through response_word. The quoted words contain -f and @ but do
    // not begin with them, and so they stay words.
    std::string command = dir.write("command", "'from -f' @" + dir.path("last.rsp"));
    dir.write("last.rsp", "\"from @\"");
    std::string response = dir.write("first.rsp", "a -f " + response_word(command) + " b");
    EXPECT_EQ(expand({"prog", "@" + response}), (args{"prog", "a", "from -f", "from @", "b"}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ResponseFiles, NestUnderTheLimitsOfCommandFiles) {
    // The bounds are those of -f: 24 files deep passes, 25 is reported.
    EXPECT_EQ(expand({"prog", "@" + write_chain(24, "@")}), (args{"prog", "deep"}));
    EXPECT_TRUE(recorded_errors.empty());

    expand({"prog", "@" + write_chain(25, "@")});
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NESTING, ""}}));

    // Named twice by itself: the limit on files opened ends it, and the
    // words left are passed on as they are.
    recorded_errors.clear();
    std::string self = dir.path("self");
    // Each reading replaces one word by two, so n files opened leave n + 1 words. The 1001 words
    // expected below beside the program name therefore stand for 1000 files.
    dir.write("self", "@" + response_word(self) + " @" + response_word(self));
    args result = expand({"prog", "@" + self});
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NESTING, ""}}));
    EXPECT_EQ(result.size(), 1u + 1001u);
}

TEST_F(ResponseFiles, ReadErrorIsReportedWithTheFileName) {
    const char* failing = "/proc/self/mem";
    if (plat_file_status(failing) == PLAT_MISSING) GTEST_SKIP() << "no " << failing;
    // Here the word is dropped and not passed on as with a missing file: this file exists and
    // fails in the reading. The report names it without the @.
    EXPECT_EQ(expand({"prog", std::string("@") + failing}), (args{"prog"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_READ, failing}}));
}

// Files of the table below: the name "mem" only, its bytes from memory.
std::FILE* open_from_memory(const char* name, const char*) {
    // Any name but mem fails to open, as a missing file would; the mode is ignored.
    if (std::strcmp(name, "mem") != 0) return nullptr;
    // tmpfile gives a real stream that can be closed like one from fopen, and its file goes away
    // with it.
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) return nullptr;
    std::fputs("-x 'y z'", stream);
    // Goes back to the first byte; a stream that has been written also needs repositioning before
    // it is read.
    std::rewind(stream);
    return stream;
}

plat_file_kind status_in_memory(const char* name) {
    // PLAT_MISSING is what lets @none stand as a word without a report.
    return std::strcmp(name, "mem") == 0 ? PLAT_REGULAR : PLAT_MISSING;
}

TEST_F(ResponseFiles, FilesAndTheirNumberComeFromTheFileTable) {
    // The last member is the number of files one expansion may open. References by @ and by -f
    // both count, so the first vector uses exactly 2, and the count starts anew for the second
    // one.
    const argfile_file_table table = {open_from_memory, status_in_memory, 2};
    argfile_set_file_table(&table);
    EXPECT_EQ(expand({"prog", "@mem", "-f", "mem", "@none"}),
              (args{"prog", "-x", "y z", "-x", "y z", "@none"}));
    EXPECT_TRUE(recorded_errors.empty());
    // A third file is one too many.
    EXPECT_EQ(expand({"prog", "@mem", "-f", "mem", "@mem"}),
              (args{"prog", "-x", "y z", "-x", "y z", "@mem"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NESTING, ""}}));

    recorded_errors.clear();
    // Null goes back to the default files. There mem is looked up in the working directory, which
    // is expected not to hold it, so the word stays.
    argfile_set_file_table(nullptr);
    EXPECT_EQ(expand({"prog", "@mem"}), (args{"prog", "@mem"}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpansion, PrintArgvListsEveryElement) {
    arg_vector given({"prog", "a b"});
    int argc = given.argc();
    char** argv = given.argv();
    testing::internal::CaptureStderr();
    // The index is padded to three columns, and an element with a blank is printed without quotes.
    EXPECT_EQ(argfile_print_argv(&argc, &argv), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "argv[  0] = prog\nargv[  1] = a b\n");
}

}  // namespace

// ---- the reporter and its settings ----------------------------------------------------------
// The messages of the default reporter and the reader's default settings.

namespace {

using testing::ExitedWithCode;

TEST(ArgfileReporterDeathTest, EachKindHasItsMessageAndEndsTheProgram) {
    struct message_case {
        int kind;
        const char* file_name;
        const char* message;
    };
    // The name x%s has to come out unchanged, which shows that it is not used as a format string.
    // Kind 99 stands for numbers without a message of their own.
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
        // The block runs in a child process, so the option and the name set there do not reach the
        // next row. The exit code and the child's whole stderr output are compared.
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

TEST(ArgfileReporter, KindZeroIsNoError) {
    testing::internal::CaptureStderr();
    // Has to return for kind 0: if it ended the program, the comparison below would not be
    // reached.
    argfile_default_reporter(0, "x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ArgfileReporterDeathTest, DefaultsAreTheLibraryNameAndReporter) {
    // A fresh process, untouched by the settings of the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            arg_vector given({"prog", "-f"});
            int argc = given.argc();
            char** argv = given.argv();
            argfile_expand(&argc, &argv);
        },
        ExitedWithCode(1), whole("kvn_argfile: option -f used without file\n"));
}

using ArgfileSettingsDeathTest = Argfile;

TEST_F(ArgfileSettingsDeathTest, ProgramNameIsReplacedButTheReporterOnlyWhenGiven) {
    // Null for the reporter keeps record_error from SetUp, so the error below is recorded and the
    // expansion returns. The new name shows once the default reporter is called directly.
    argfile_set_reporter("velk", nullptr);
    expand({"prog", "-f"});
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NO_FILE, ""}}));
    EXPECT_EXIT(argfile_default_reporter(ARGFILE_ERR_NO_FILE, nullptr), ExitedWithCode(1),
                whole("velk: option -f used without file\n"));
}

}  // namespace
