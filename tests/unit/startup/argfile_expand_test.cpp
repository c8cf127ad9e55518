// Expansion of command-file options in an argument vector.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "startup_test_support.h"

namespace {

using args = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so files written through dir are not
// shared between tests.
class ArgfileExpandTest : public ArgfileTest {
protected:
    temp_dir dir;

    // A chain of command files: level1 names level2 and so on; the last one
    // holds the word "deep". Returns the name of the first.
    std::string write_chain(int levels) {
        // For three levels, level3 holds "deep", level2 holds -f with the path of level3, and
        // level1 holds -f with the path of level2. All exist before the name is returned.
        for (int level = levels; level >= 1; --level) {
            std::string content = level == levels
                                      ? std::string("deep")
                                      : "-f " + dir.path("level" + std::to_string(level + 1));
            dir.write("level" + std::to_string(level), content);
        }
        return dir.path("level1");
    }
};

TEST_F(ArgfileExpandTest, WithoutOptionTheVectorIsCopied) {
    arg_vector given({"prog", "a.c", "-o", "out"});
    int argc = given.argc();
    char** argv = given.argv();
    argfile_expand(&argc, &argv);
    // Even with nothing to expand the caller receives a new vector holding new strings. This is an
    // ASSERT because the result is freed below, and given still owns its own storage.
    ASSERT_NE(argv, given.argv());
    EXPECT_EQ(vector_strings(argc, argv), given.storage);
    for (int i = 0; i < argc; ++i) EXPECT_NE(argv[i], given.pointers[i]) << "element " << i;
    argfile_free_argv(argc, argv);
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpandTest, FileNameAttachedOrSeparate) {
    std::string file = dir.write("opts", "-x 'y z'\n");
    // The file's words take the place of the option where it stood, before "a" here and at the end
    // in the next check. The quotes keep "y z" together and are themselves removed.
    EXPECT_EQ(expand({"prog", "-f" + file, "a"}), (args{"prog", "-x", "y z", "a"}));
    EXPECT_EQ(expand({"prog", "a", "-f", file}), (args{"prog", "a", "-x", "y z"}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpandTest, OptionAsLastElementHasNoFile) {
    // The lone option is dropped from the result, and the error carries an empty text as there is
    // no name to give.
    EXPECT_EQ(expand({"prog", "a", "-f"}), (args{"prog", "a"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NO_FILE, ""}}));
}

TEST_F(ArgfileExpandTest, TwentyFourNestedFilesAreExpanded) {
    // 24 is the greatest depth that works. The word after the option must survive all the passes
    // behind the text that replaces it.
    EXPECT_EQ(expand({"prog", "-f", write_chain(24), "last"}), (args{"prog", "deep", "last"}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpandTest, TwentyFiveNestedFilesAreTooDeep) {
    // This chain does come to an end, but one file past the limit is already an error.
    expand({"prog", "-f", write_chain(25)});
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NESTING, ""}}));
}

TEST_F(ArgfileExpandTest, FileNamingItselfIsTooDeep) {
    std::string self = dir.path("self");
    // Each reading yields an "a" and the same option again, so only the nesting limit brings the
    // expansion to an end.
    dir.write("self", "a -f" + self);
    args result = expand({"prog", "-f", self});
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_NESTING, ""}}));
    // Each of the 25 passes read the file once more before giving up.
    EXPECT_EQ(result.size(), 1u + 25u + 1u);
}

// Keeps "-fptrap..." as an option; swallows "-o" together with its value.
int test_filter(char** element, char** next) {
    (void)next;
    // A result of 1 keeps this element, 2 keeps it together with the next one, and 0 leaves it to
    // the command-file test.
    if (std::strncmp(*element, "-fptrap", 7) == 0) return 1;
    if (std::strcmp(*element, "-o") == 0) return 2;
    return 0;
}

TEST_F(ArgfileExpandTest, FilterProtectsOptionsThatLookLikeCommandFiles) {
    // Without a filter this reads as -f with the file "ptrap" attached; the file cannot be opened
    // and the element disappears.
    EXPECT_EQ(expand({"prog", "-fptrap"}), (args{"prog"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_OPEN, "ptrap"}}));

    recorded_errors.clear();
    argfile_set_filter(test_filter);
    std::string file = dir.write("opts", "inner");
    // The first -f is kept as the value of -o, while the second is expanded to "inner". The final
    // -o has nothing after it, so the filter's answer of 2 must not carry the expansion past the
    // end.
    EXPECT_EQ(expand({"prog", "-fptrap", "-o", "-f", "-f", file, "-o"}),
              (args{"prog", "-fptrap", "-o", "-f", "inner", "-o"}));
    EXPECT_TRUE(recorded_errors.empty());
}

// Rewrites "-@" to "-f" in place, before the command-file test.
int rewriting_filter(char** element, char** next) {
    (void)next;
    // Only one character changes, so the string keeps its length. Returning 0 then lets the
    // command-file test see the new text.
    if (std::strncmp(*element, "-@", 2) == 0) (*element)[1] = 'f';
    return 0;
}

TEST_F(ArgfileExpandTest, FilterMayChangeTheElementInPlace) {
    argfile_set_filter(rewriting_filter);
    std::string file = dir.write("opts", "inner");
    EXPECT_EQ(expand({"prog", "-@" + file}), (args{"prog", "inner"}));
}

TEST_F(ArgfileExpandTest, OptionTextCanBeChangedOrSwitchedOff) {
    std::string file = dir.write("opts", "inner");
    // The call answers with the first character of the new text, and with 0 when it is empty or
    // null. The new text replaces -f, which then passes through as a plain word along with its
    // file name.
    EXPECT_EQ(argfile_set_option("@"), '@');
    EXPECT_EQ(expand({"prog", "@" + file, "-f", file}), (args{"prog", "inner", "-f", file}));

    EXPECT_EQ(argfile_set_option(""), 0);
    EXPECT_EQ(expand({"prog", "-f", file}), (args{"prog", "-f", file}));
    EXPECT_EQ(argfile_set_option(nullptr), 0);
    // Null switches the option off as well; it does not bring back "@" or "-f".
    EXPECT_EQ(expand({"prog", "@" + file}), (args{"prog", "@" + file}));
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpandTest, FilesThatCannotBeOpened) {
    std::string missing = dir.path("missing");
    std::string directory = dir.path("subdir");
    std::filesystem::create_directory(directory);
    // One name is separate and one attached. Both options go together with their names, the word
    // after them stays, and the errors come in the order of the elements.
    EXPECT_EQ(expand({"prog", "-f", missing, "-f" + directory, "a"}), (args{"prog", "a"}));
    // On Linux fopen can open a directory for reading and only the read fails, yet a directory is
    // expected to be reported as an open error.
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_OPEN, missing},
                                                            {ARGFILE_ERR_OPEN, directory}}));
}

TEST_F(ArgfileExpandTest, UnreadableFile) {
    std::string file = dir.write("locked", "secret");
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // Permissions do not hold back root, for example, so the file is tried first and the test
    // skipped if it opens.
    if (std::FILE* probe = std::fopen(file.c_str(), "r")) {
        std::fclose(probe);
        GTEST_SKIP() << "permissions do not stop this user from reading";
    }
    EXPECT_EQ(expand({"prog", "-f", file}), (args{"prog"}));
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_OPEN, file}}));
}

TEST_F(ArgfileExpandTest, ReadErrorIsReported) {
    // Reading the start of the process's own memory fails (nothing is mapped
    // at address 0), which must not pass for the end of the file.
    const char* failing = "/proc/self/mem";
    if (plat_file_status(failing) == PLAT_MISSING) GTEST_SKIP() << "no " << failing;
    EXPECT_EQ(expand({"prog", "-f", failing}), (args{"prog"}));
    // The file opens, so the kind must be the read error, with the file's name as its text.
    EXPECT_EQ(recorded_errors, (std::vector<recorded_error>{{ARGFILE_ERR_READ, failing}}));
}

TEST_F(ArgfileExpandTest, StandardInputAfterThePrompt) {
    for (const args& form : {args{"prog", "-f-", "z"}, args{"prog", "-f", "-", "z"}}) {
        SCOPED_TRACE(form[1]);
        // Standard input is opened anew in each round, since the round before has read it to its
        // end.
        ASSERT_NE(std::freopen(dir.write("stdin", "a 'b c'\n").c_str(), "r", stdin), nullptr);
        testing::internal::CaptureStdout();
        args result = expand(form);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Enter command line options:          \n");
        EXPECT_EQ(result, (args{"prog", "a", "b c", "z"}));
    }
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpandTest, BinaryDataEndsWithoutHarm) {
    std::string bytes;
    // A fixed start gives the same bytes on each run, so a failure can be repeated. The top 8 bits
    // are taken because the low bits of such a generator repeat after short periods.
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    std::string file = dir.write("binary", bytes);
    // Should the bytes happen to name standard input, it holds nothing.
    ASSERT_NE(std::freopen(dir.write("empty", "").c_str(), "r", stdin), nullptr);
    args result = expand({"prog", "-f", file});
    // Stops here on an empty result, as indexing it on the next line would be undefined.
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result[0], "prog");
    for (const recorded_error& error : recorded_errors) {
        // The bytes may name further files or leave a quote open, nothing else.
        EXPECT_TRUE(error.kind == ARGFILE_ERR_QUOTE || error.kind == ARGFILE_ERR_OPEN ||
                    error.kind == ARGFILE_ERR_TOO_LONG)
            << "kind " << error.kind;
    }
}

TEST_F(ArgfileExpandTest, LargeCommandFile) {
    // About 50 MB: 500000 arguments of 100 characters, one a line.
    const int count = 500000;
    std::string file = dir.path("large");
    {
        // Binary mode keeps each line at 101 bytes, 99 letters, a digit and the newline. The block
        // closes the stream, so everything is written out before the expansion reads the file.
        std::ofstream out(file, std::ios::binary);
        std::string word(99, 'w');
        for (int i = 0; i < count; ++i) out << word << (i % 10) << '\n';
    }
    arg_vector given({"prog", "-f", file});
    int argc = given.argc();
    char** argv = given.argv();
    argfile_expand(&argc, &argv);
    // The words of the file plus "prog". The ASSERT guards the indexing below, which reaches up to
    // argv[argc].
    ASSERT_EQ(argc, count + 1);
    EXPECT_EQ(argv[argc], nullptr);
    EXPECT_EQ(std::string(argv[1]), std::string(99, 'w') + "0");
    // Element 500000 comes from i = 499999, whose last digit is 9; element 1 comes from i = 0.
    EXPECT_EQ(std::string(argv[count]), std::string(99, 'w') + "9");
    argfile_free_argv(argc, argv);
    EXPECT_TRUE(recorded_errors.empty());
}

TEST_F(ArgfileExpandTest, PrintArgvListsEveryElement) {
    arg_vector given({"prog", "a b"});
    int argc = given.argc();
    char** argv = given.argv();
    testing::internal::CaptureStderr();
    // The answer is the number of elements. The vector still belongs to given, so it is not freed
    // here.
    EXPECT_EQ(argfile_print_argv(&argc, &argv), 2);
    // The index is padded to three columns, and the blank inside "a b" is printed without quotes.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "argv[  0] = prog\nargv[  1] = a b\n");
}

}  // namespace
