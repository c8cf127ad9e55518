// Paths: joining and root prefixes, absolute names, the program's directory,
// directory listing, removal of files and trees, and temporary names.
#include "support/path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "tests/unit/platform/scratch_dir.h"

namespace fs = std::filesystem;

// Takes over a text the path functions return from malloc: the text, or
// "<null>" for a null pointer; frees it.
static std::string take_text(char* text) {
    if (text == nullptr) return "<null>";
    std::string copy(text);
    std::free(text);
    return copy;
}

// ---- joining and root prefixes --------------------------------------------------------------

namespace {

struct join_case {
    const char* base;
    const char* name;
    const char* joined;
};

// Names are written with slashes on the way in where the form does not
// matter; results are written here in the Windows form, with backslashes
// after the root prefix, and carry the platform's separator there.
const join_case join_cases[] = {
    {"D:/work/proj", "src/a.txt", "D:\\work\\proj\\src\\a.txt"},
    {"D:/work/proj", "../x.txt", "D:\\work\\x.txt"},
    {"D:/work/proj", "/abs/f.txt", "D:\\abs\\f.txt"},
    {"D:/work/proj", "\\abs\\f.txt", "D:\\abs\\f.txt"},
    {"D:/work/proj", "E:sub/f.txt", "E:sub\\f.txt"},
    {"D:/work/proj", "E:../x", "E:..\\x"},
    {"D:/work/proj", "../../../x", "D:\\..\\x"},
    {"D:/", "../x", "D:\\..\\x"},
    {"D:/work", "/../x", "D:\\..\\x"},
    {"", "../x", "..\\x"},
    {"", "a/b", "a\\b"},
    {"D:/work", "a/./b/../f.txt", "D:\\work\\a\\f.txt"},
    {"D:/work", "./f", "D:\\work\\f"},
    {"D:/work", "sub/..", "D:\\work\\sub\\.."},
    {"D:/work", "sub/.", "D:\\work\\sub\\."},
    {"D:/work", "..", "D:\\work\\.."},
    {"D:/work", "", "D:\\work\\"},
    {"D:\\work\\", "f", "D:\\work\\f"},
    {"D:", "f", "D:f"},
    {"D:/work", "a//b", "D:\\work\\a\\\\b"},
    // A "../" takes the empty component of a doubled slash and the one
    // before it; a "." component of the base goes the same way.
    {"a//b", "../../x", "x"},
    {"D:/work/./", "../x", "D:\\x"},
    // Parent steps that cannot be resolved are kept.
    {"../a", "../../x", "..\\..\\x"},
    {"..", "../x", "..\\..\\x"},
    {"a/b", "../../../x", "..\\x"},
    // The base itself is taken as it is, only its separators change.
    {"D:/a/../b", "c", "D:\\a\\..\\b\\c"},
    // Server prefixes: two backslashes and the server name.
    {"\\\\srv\\share", "f.txt", "\\\\srv\\share\\f.txt"},
    {"\\\\srv\\share", "/f.txt", "\\\\srv\\f.txt"},
    {"\\\\srv\\share", "../../x", "\\\\srv\\..\\x"},
    {"D:/work", "\\\\srv\\share\\f.txt", "\\\\srv\\share\\f.txt"},
    {"\\\\srv", "x", "\\\\srv\\x"},
    // Slashes never make a server prefix.
    {"D:/work", "//srv/share", "D:\\\\srv\\share"},
};

void PrintTo(const join_case& c, std::ostream* out) {
    *out << "base \"" << c.base << "\", name \"" << c.name << "\"";
}

class PathJoin : public testing::TestWithParam<join_case> {};

// The result of a case on this platform: the backslashes after the root
// prefix (which is a drive, the two backslashes of a server, or nothing in
// these cases) the platform's separator.
std::string joined_here(const char* windows_form) {
    std::string joined = windows_form;
    std::size_t root = joined.compare(0, 2, "\\\\") == 0 ? 2 : 0;
    return joined.substr(0, root) + formed_name(joined.substr(root));
}

TEST_P(PathJoin, ResolvesAndNormalises) {
    const join_case& c = GetParam();
    EXPECT_EQ(take_text(path_join(c.base, c.name)), joined_here(c.joined));
}

INSTANTIATE_TEST_SUITE_P(Cases, PathJoin, testing::ValuesIn(join_cases));

struct root_case {
    const char* path;
    const char* split;
    int root_end;
};

const root_case root_cases[] = {
    {"D:\\a\\b", "D:/a/b", 2},
    {"D:", "D:", 2},
    {"\\\\srv\\share\\x", "\\\\srv/share/x", 5},
    {"\\\\srv", "\\\\srv", 2},
    {"//srv/share", "//srv/share", 0},
    {"a\\b/c", "a/b/c", 0},
    {"x", "x", 0},
    {"", "", 0},
};

TEST(PathSplitRoot, TurnsBackslashesAfterThePrefixIntoSlashes) {
    for (const root_case& c : root_cases) {
        int root_end = -1;
        EXPECT_EQ(take_text(path_split_root(c.path, &root_end)), c.split) << c.path;
        EXPECT_EQ(root_end, c.root_end) << c.path;
    }
}

TEST(PathToSeparator, ChangesEverySeparatorInPlace) {
    char text[] = "//a/b\\c/";
    path_to_separator(text);
    EXPECT_EQ(std::string(text), std::string(2, formed_separator) + "a" + formed_separator + "b" +
                                     formed_separator + "c" + formed_separator);
}

}  // namespace

// ---- absolute names -------------------------------------------------------------------------

namespace {

// The directory full_path keeps is the one current at its first call, until
// path_reset.
TEST(FullPath, KeepsTheCurrentDirectoryOfTheFirstCall) {
    ScratchDir scratch;
    CurrentDirGuard guard;
    path_reset();
    std::string first = formed_name(std::filesystem::current_path().string());

    EXPECT_EQ(take_text(full_path("")), first + formed_separator);
    EXPECT_EQ(take_text(full_path("sub/./f.txt")), first + formed_name("/sub/f.txt"));
    EXPECT_EQ(take_text(full_path("sub\\g.txt")), first + formed_name("/sub/g.txt"));

    ASSERT_EQ(plat_change_dir(scratch.name().c_str()), 0);
    EXPECT_EQ(take_text(full_path("")), first + formed_separator);
    EXPECT_EQ(take_text(full_path("f.txt")), first + formed_separator + "f.txt");
}

TEST(FullPath, TakesTheCurrentDirectoryAgainAfterAReset) {
    ScratchDir scratch;
    CurrentDirGuard guard;
    std::string before = take_text(full_path(""));
    ASSERT_EQ(plat_change_dir(scratch.name().c_str()), 0);
    std::string now = formed_name(std::filesystem::current_path().string());
    ASSERT_NE(before, now + formed_separator);

    path_reset();
    EXPECT_EQ(take_text(full_path("")), now + formed_separator);
    EXPECT_EQ(take_text(full_path("a/../b.txt")), now + formed_separator + "b.txt");
    path_reset();
}

}  // namespace

// ---- the program's directory ----------------------------------------------------------------

namespace {

TEST(ProgramDir, TakesTheDirectoryPartOfTheName) {
    const struct {
        const char* name;
        const char* dir;
    } cases[] = {
        {"tools/tool", "tools\\"}, {"tools\\tool.exe", "tools\\"},
        {"D:tool", "D:"},          {"D:/bin/sub\\tool", "D:\\bin\\sub\\"},
        {"/tool", "\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(program_dir(c.name, nullptr, nullptr)), formed_name(c.dir)) << c.name;
    }
}

TEST(ProgramDir, KeepsItsResultForCallsWithoutAName) {
    char* kept = program_dir("", "bin/velk", nullptr);
    EXPECT_EQ(std::string(kept), formed_name("bin\\"));
    EXPECT_EQ(program_dir(nullptr, nullptr, nullptr), kept);
    EXPECT_EQ(program_dir("", "", nullptr), kept);
    EXPECT_EQ(take_text(program_dir(nullptr, nullptr, "../lib/")), formed_name("lib\\"));
    EXPECT_EQ(take_text(program_dir("D:/velk/bin/velk", nullptr, "../lib/")),
              formed_name("D:\\velk\\lib\\"));
}

TEST(ProgramDir, ResetGivesTheEmptyTextAgain) {
    program_dir("bin/velk", nullptr, nullptr);
    path_reset();
    EXPECT_EQ(std::string(program_dir(nullptr, nullptr, nullptr)), "");
    EXPECT_EQ(take_text(program_dir(nullptr, nullptr, "lib")), "lib");
}

// A search in a scratch directory made current, with a PATH of two
// directories of which only the second holds the programs.
class ProgramSearch : public testing::Test {
   protected:
    void SetUp() override {
        const char* path = plat_getenv("PATH");
        saved_path_ = path != nullptr ? path : "";
        std::filesystem::create_directory(scratch_.path() / "work");
        std::filesystem::create_directory(scratch_.path() / "bin1");
        std::filesystem::create_directory(scratch_.path() / "bin2");
        ASSERT_TRUE(write_file(scratch_.path() / "bin2" / program_file("tool")));
        ASSERT_TRUE(write_file(scratch_.path() / "bin2" / "tool.com"));
        ASSERT_EQ(plat_change_dir(scratch_.name("work").c_str()), 0);
        set_path(scratch_.name("bin1") + plat_path_list_separator() + scratch_.name("bin2"));
    }
    void TearDown() override { plat_setenv("PATH", saved_path_.c_str()); }

    // The file name under which the system finds a program of that name.
    static std::string program_file(const std::string& name) { return name + plat_exe_suffix(); }
    static void set_path(const std::string& value) {
        ASSERT_EQ(plat_setenv("PATH", value.c_str()), 0);
    }
    std::string bin2_dir() const { return formed_name(scratch_.name("bin2")) + formed_separator; }

    ScratchDir scratch_;
    CurrentDirGuard guard_;
    std::string saved_path_;
};

TEST_F(ProgramSearch, FindsTheProgramAlongPath) {
    EXPECT_STREQ(program_dir("tool", nullptr, nullptr), bin2_dir().c_str());
    EXPECT_EQ(take_text(program_dir("tool", nullptr, "../lib")), formed_name(scratch_.name("lib")));
}

TEST_F(ProgramSearch, AddsNoSeparatorAfterOneThePathElementHas) {
    set_path(scratch_.name("bin2") + "/");
    EXPECT_STREQ(program_dir("tool", nullptr, nullptr), bin2_dir().c_str());
}

TEST_F(ProgramSearch, TriesTheCurrentDirectoryFirst) {
    ASSERT_TRUE(write_file(scratch_.path() / "work" / program_file("tool")));
    EXPECT_STREQ(program_dir("tool", nullptr, nullptr), "");
}

TEST_F(ProgramSearch, GivesTheCurrentDirectoryForAProgramFoundNowhere) {
    program_dir("tools/tool", nullptr, nullptr);
    EXPECT_STREQ(program_dir("absent", nullptr, nullptr), "");
}

TEST_F(ProgramSearch, TriesANameWithAnExtensionUnchanged) {
    // Where the system adds a suffix, a decoy earlier on PATH carries the
    // name with the suffix added; it must not be taken.
    if (*plat_exe_suffix() != '\0') {
        ASSERT_TRUE(write_file(scratch_.path() / "bin1" / program_file("tool.com")));
    }
    EXPECT_STREQ(program_dir("tool.com", nullptr, nullptr), bin2_dir().c_str());
}

}  // namespace

// ---- directory listing ----------------------------------------------------------------------

namespace {

// The walker's entries until the end.
std::set<std::string> entries(dir_walker* walker) {
    std::set<std::string> found;
    for (const char* entry; (entry = dir_walker_next(walker)) != nullptr;) found.insert(entry);
    return found;
}

class DirWalker : public testing::Test {
   protected:
    void SetUp() override {
        ASSERT_NE(walker_, nullptr);
        fs::create_directory(scratch_.path() / "sub");
        ASSERT_TRUE(write_file(scratch_.path() / "a.txt"));
        ASSERT_TRUE(write_file(scratch_.path() / "noext"));
        dir_ = windows_form(scratch_.name());
    }
    void TearDown() override { dir_walker_free(walker_); }

    ScratchDir scratch_;
    dir_walker* walker_ = dir_walker_new(0);
    std::string dir_;
};

TEST_F(DirWalker, ListsEveryEntryAsAFullPath) {
    ASSERT_EQ(dir_walker_open(walker_, dir_.c_str()), 0);
    EXPECT_EQ(entries(walker_), (std::set<std::string>{dir_ + formed_separator + "a.txt",
                                                       dir_ + formed_separator + "noext",
                                                       dir_ + formed_separator + "sub"}));
    EXPECT_EQ(dir_walker_next(walker_), nullptr);
    dir_walker_close(walker_);

    // A directory ending in a backslash or in the platform's separator gets
    // no second one; a walker can list again after it was closed.
    ASSERT_EQ(dir_walker_open(walker_, (dir_ + "\\").c_str()), 0);
    EXPECT_EQ(entries(walker_).count(dir_ + "\\a.txt"), 1u);
    ASSERT_EQ(dir_walker_open(walker_, (dir_ + formed_separator).c_str()), 0);
    EXPECT_EQ(entries(walker_).count(dir_ + formed_separator + "a.txt"), 1u);
    // Opening again ends the listing that was still open.
    ASSERT_EQ(dir_walker_open(walker_, (dir_ + "\\sub").c_str()), 0);
    EXPECT_TRUE(entries(walker_).empty());
}

TEST_F(DirWalker, ListsTheDotEntriesOnRequest) {
    dir_walker* dots = dir_walker_new(DIR_WALKER_DOT_ENTRIES);
    ASSERT_EQ(dir_walker_open(dots, (dir_ + "\\sub").c_str()), 0);
    EXPECT_EQ(entries(dots), (std::set<std::string>{dir_ + "\\sub" + formed_separator + ".",
                                                    dir_ + "\\sub" + formed_separator + ".."}));
    dir_walker_free(dots);
}

TEST_F(DirWalker, ListsTheCurrentDirectoryAsDot) {
    CurrentDirGuard guard;
    fs::current_path(scratch_.path() / "sub");
    ASSERT_TRUE(write_file("here.txt"));
    ASSERT_EQ(dir_walker_open(walker_, "."), 0);
    EXPECT_EQ(entries(walker_), (std::set<std::string>{formed_name("./here.txt")}));
}

TEST_F(DirWalker, RefusesWhatItCannotList) {
    EXPECT_EQ(dir_walker_open(walker_, ""), -1);
    EXPECT_EQ(dir_walker_open(walker_, (dir_ + "\\absent").c_str()), -1);
    EXPECT_EQ(dir_walker_open(walker_, (dir_ + "\\a.txt").c_str()), -1);
    EXPECT_EQ(dir_walker_next(walker_), nullptr);
}

// A directory whose path has exactly the length given, below the scratch
// directory; empty when it cannot be made here, or when the platform's file
// functions cannot reach it (Windows' stop at 260 characters).
std::string directory_of_length(const ScratchDir& scratch, std::size_t length) {
    std::string path = scratch.name();
    // Components of 200 characters, then one of 50 to 250 to end on the length.
    // Appended in place: g++ 12 at -O3 takes "/" + std::string(...) for an
    // overlapping copy and warns (-Wrestrict) where none can happen.
    while (length - path.size() > 251) path.append("/").append(200, 'd');
    const std::size_t last = length - path.size() - 1;
    path.append("/").append(last, 'e');
    std::error_code error;
    fs::create_directories(path, error);
    return error || plat_file_status(path.c_str()) != PLAT_DIRECTORY ? std::string() : path;
}

TEST(DirWalkerLimits, PathAndEntryMustStayBelowTheBufferSize) {
    ScratchDir scratch;
    dir_walker* walker = dir_walker_new(0);
    std::string too_long = directory_of_length(scratch, DIR_WALKER_PATH_SIZE - 1);
    std::string longest = directory_of_length(scratch, DIR_WALKER_PATH_SIZE - 2);
    std::string roomy = directory_of_length(scratch, DIR_WALKER_PATH_SIZE - 3);
    if (too_long.empty() || longest.empty() || roomy.empty()) {
        dir_walker_free(walker);
        GTEST_SKIP() << "no paths this long here";
    }
    EXPECT_EQ(dir_walker_open(walker, too_long.c_str()), -1);

    // With its separator the longest path fills all but the last character
    // of the buffer: no entry name fits after it.
    ASSERT_TRUE(write_file(fs::path(longest) / "x"));
    ASSERT_EQ(dir_walker_open(walker, longest.c_str()), 0);
    EXPECT_EQ(dir_walker_next(walker), nullptr);

    // One character less leaves room for a name of one character only.
    ASSERT_TRUE(write_file(fs::path(roomy) / "x"));
    ASSERT_TRUE(write_file(fs::path(roomy) / "yy"));
    ASSERT_EQ(dir_walker_open(walker, roomy.c_str()), 0);
    EXPECT_EQ(entries(walker), (std::set<std::string>{roomy + formed_separator + "x"}));
    dir_walker_free(walker);
}

}  // namespace

// ---- removal --------------------------------------------------------------------------------

namespace {

// Whether a read-only file resists deletion without its attribute cleared:
// on Windows it does; on POSIX only the directory's permissions count.
#ifdef _WIN32
constexpr bool read_only_file_resists_deletion = true;
#else
constexpr bool read_only_file_resists_deletion = false;
#endif

void make_read_only(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST(RemoveFile, DeletesAReadOnlyFile) {
    ScratchDir scratch;
    ASSERT_TRUE(write_file(scratch.path() / "ro.txt"));
    make_read_only(scratch.path() / "ro.txt");
    EXPECT_EQ(remove_file(scratch.name("ro.txt").c_str()), 0);
    EXPECT_FALSE(fs::exists(scratch.path() / "ro.txt"));
    EXPECT_EQ(remove_file(scratch.name("ro.txt").c_str()), -1);
}

TEST(RemoveTree, DeletesANestedTree) {
    ScratchDir scratch;
    fs::path tree = scratch.path() / "tree";
    fs::create_directories(tree / "sub1" / "sub2" / "sub3");
    fs::create_directories(tree / "empty");
    fs::create_directories(tree / "other");
    for (const char* file : {"a.txt", "sub1/b", "sub1/sub2/c.o", "sub1/sub2/sub3/d", "other/e"}) {
        ASSERT_TRUE(write_file(tree / file)) << file;
    }
    EXPECT_EQ(remove_tree(windows_form(tree.string()).c_str()), 0);
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(scratch.path()));
}

TEST(RemoveTree, ReadOnlyFile) {
    ScratchDir scratch;
    fs::path tree = scratch.path() / "tree";
    fs::create_directories(tree / "keep" / "deep");
    fs::create_directories(tree / "gone");
    for (const char* file : {"a.txt", "keep/b.txt", "gone/c.txt"}) {
        ASSERT_TRUE(write_file(tree / file)) << file;
    }
    ASSERT_TRUE(write_file(tree / "keep" / "deep" / "ro.txt"));
    make_read_only(tree / "keep" / "deep" / "ro.txt");

    int result = remove_tree(tree.string().c_str());
    if (read_only_file_resists_deletion) {
        // Everything else goes; the file and the directories above it stay.
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(fs::exists(tree / "keep" / "deep" / "ro.txt"));
        EXPECT_FALSE(fs::exists(tree / "a.txt"));
        EXPECT_FALSE(fs::exists(tree / "keep" / "b.txt"));
        EXPECT_FALSE(fs::exists(tree / "gone"));
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(fs::exists(tree));
    }
}

TEST(RemoveTree, GoesOnAfterAnEntryItCannotDelete) {
    ScratchDir scratch;
    fs::path tree = scratch.path() / "tree";
    fs::create_directories(tree / "other");
    ASSERT_TRUE(write_file(tree / "a.txt"));
    ASSERT_TRUE(write_file(tree / "other" / "b.txt"));
    // An entry whose full name does not fit the listing's buffer is never
    // seen, so it and the directories above it stay.
    fs::path deep = tree / "deep";
    while (deep.string().size() < 1100) deep /= std::string(200, 'd');
    std::error_code error;
    fs::create_directories(deep, error);
    if (error || !write_file(deep / "f.txt")) GTEST_SKIP() << "no paths this long here";

    EXPECT_EQ(remove_tree(tree.string().c_str()), -1);
    EXPECT_TRUE(fs::exists(deep / "f.txt"));
    EXPECT_FALSE(fs::exists(tree / "a.txt"));
    EXPECT_FALSE(fs::exists(tree / "other"));
}

TEST(RemoveTree, DeletesALinkButNotWhatItLeadsTo) {
    ScratchDir scratch;
    fs::path tree = scratch.path() / "tree";
    fs::path outside = scratch.path() / "outside";
    fs::create_directories(tree);
    fs::create_directories(outside);
    ASSERT_TRUE(write_file(outside / "precious.txt"));
    std::error_code error;
    fs::create_directory_symlink(outside, tree / "to_dir", error);
    if (!error) fs::create_symlink(outside / "precious.txt", tree / "to_file", error);
    if (!error) fs::create_symlink(scratch.path() / "nothing", tree / "dangling", error);
    if (error) GTEST_SKIP() << "cannot make links here: " << error.message();

    EXPECT_EQ(remove_tree(tree.string().c_str()), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

TEST(RemoveTree, FailsForAMissingDirectory) {
    ScratchDir scratch;
    EXPECT_EQ(remove_tree(scratch.name("absent").c_str()), -1);
    EXPECT_EQ(remove_tree(""), -1);
}

}  // namespace

// ---- temporary names ------------------------------------------------------------------------

namespace {

TEST(TempNameClockBase, WrapsLikeA32BitLongAndTruncatesTowardZero) {
    const struct {
        long seconds;
        int milliseconds;
        unsigned long base;
    } cases[] = {
        {0, 0, 0x0000000},
        {1, 999, 0x0000027},           // 1999 / 50
        {2147483, 647, 0x28f5c28},     // the largest sum before the wrap
        {2147484, 0, 0xd70a3df},       // wrapped negative: truncated, not floored
        {4294967, 296, 0x0000000},     // wrapped full circle
        {1700000000, 123, 0xf09b54b},  // a time of these years
        {-1, 10, 0xfffffed},           // -990 / 50 = -19
    };
    for (const auto& c : cases) {
        EXPECT_EQ(temp_name_clock_base(c.seconds, c.milliseconds), c.base)
            << c.seconds << " s " << c.milliseconds << " ms";
    }
}

// The stamp digits of a run that starts at the clock reading.
std::string stamp_digits(long seconds, int milliseconds) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07lx", temp_name_clock_base(seconds, milliseconds));
    return digits;
}

// Prefix "cc" and the last six characters of the digits and letters.
std::string cc_stem(const std::string& digits, const std::string& letters) {
    std::string stamp = digits + letters;
    return "cc" + stamp.substr(stamp.size() - 6);
}

// The first names of a run, checked in a process of its own so that the
// stamp and the counter start fresh. Prints what went wrong; the exit
// status says whether anything did.
int check_first_names_of_a_run() {
    std::string problems;
    auto expect_name = [&problems](char* got, const std::string& wanted) {
        std::string name = take_text(got);
        if (name != wanted) problems += "got " + name + ", wanted " + wanted + "\n";
    };
    {
        ScratchDir scratch;
        std::string dir = windows_form(scratch.name());
        std::string in_dir = dir + formed_separator;

        long seconds = 0;
        int milliseconds = 0;
        plat_clock(&seconds, &milliseconds);
        std::string before = stamp_digits(seconds, milliseconds);
        char* first = temp_name(dir.c_str(), "cc", ".tmp");
        plat_clock(&seconds, &milliseconds);
        std::string digits = before;
        // The clock may have moved on during the call.
        if (first != nullptr && in_dir + cc_stem(before, "a") + ".tmp" != first) {
            digits = stamp_digits(seconds, milliseconds);
        }
        expect_name(first, in_dir + cc_stem(digits, "a") + ".tmp");

        // Names taken by a file and by a directory are passed over; the
        // first name, never created, is not given out again.
        write_file(scratch.path() / (cc_stem(digits, "b") + ".tmp"));
        std::filesystem::create_directory(scratch.path() / (cc_stem(digits, "c") + ".tmp"));
        expect_name(temp_name(dir.c_str(), "cc", ".tmp"), in_dir + cc_stem(digits, "d") + ".tmp");

        // The counter runs on to z, then carries into a second letter.
        for (char letter = 'e'; letter <= 'z'; ++letter) {
            expect_name(temp_name(dir.c_str(), "cc", ".tmp"),
                        in_dir + cc_stem(digits, std::string(1, letter)) + ".tmp");
        }
        expect_name(temp_name(dir.c_str(), "cc", ".tmp"), in_dir + cc_stem(digits, "aa") + ".tmp");
        expect_name(temp_name(dir.c_str(), "cc", ".tmp"), in_dir + cc_stem(digits, "ba") + ".tmp");

        // No directory: the name alone; a directory with its separator gets
        // none added.
        expect_name(temp_name(nullptr, "cc", ".o"), cc_stem(digits, "ca") + ".o");
        expect_name(temp_name((dir + "/").c_str(), "cc", ""), dir + "/" + cc_stem(digits, "da"));
        // A longer prefix stays whole and shortens the stamp.
        std::string stamp = digits + "ea";
        expect_name(temp_name("", "abcde", ".s"), "abcde" + stamp.substr(stamp.size() - 3) + ".s");
    }
    std::fputs(problems.c_str(), stderr);
    return problems.empty() ? 0 : 1;
}

TEST(TempName, FirstNamesOfARun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(check_first_names_of_a_run()), testing::ExitedWithCode(0), "");
}

TEST(TempName, NeverGivesANameTwiceEvenWhenThePrefixHidesTheCounter) {
    ScratchDir scratch;
    // A seven-character prefix leaves one character of the stamp visible:
    // one of the 26 letters, so there are 26 names and no more.
    std::set<std::string> names;
    for (int i = 0; i < 26; ++i) {
        std::string name = take_text(temp_name(scratch.name().c_str(), "abcdefg", ".t"));
        ASSERT_EQ(name.size(), scratch.name().size() + 1 + 8 + 2) << name;
        EXPECT_TRUE(names.insert(name).second) << name << " given twice";
    }
    EXPECT_EQ(take_text(temp_name(scratch.name().c_str(), "abcdefg", ".t")), "<null>");
}

TEST(TempName, KeepsHundredsOfNamesApartUntilNoneIsLeft) {
    ScratchDir scratch;
    // Two visible characters: the last digit and a letter, then every pair of
    // letters; the record of issued names grows many times on the way.
    std::set<std::string> names;
    for (;;) {
        std::string name = take_text(temp_name(scratch.name().c_str(), "abcdef", ".t"));
        if (name == "<null>") break;
        ASSERT_TRUE(names.insert(name).second) << name << " given twice";
        ASSERT_LE(names.size(), 26u + 26u * 26u);
    }
    EXPECT_GE(names.size(), 26u * 26u);
}

TEST(TempName, RefusesAPrefixThatLeavesNoRoomForTheStamp) {
    EXPECT_EQ(take_text(temp_name("", "abcdefgh", ".t")), "<null>");
}

// The text of a file named in the program's form, or "<unreadable>".
std::string file_text(const std::string& name) {
    FILE* in = plat_open_stream(name.c_str(), "r");
    if (in == nullptr) return "<unreadable>";
    std::string text;
    for (int c; (c = std::fgetc(in)) != EOF;) text += static_cast<char>(c);
    std::fclose(in);
    return text;
}

TEST(TempCreate, TakesFreshNamesByCreatingTheirFiles) {
    ScratchDir scratch;
    std::string dir = scratch.name();
    char* reserved = nullptr;
    ASSERT_EQ(temp_create(dir.c_str(), "cr", ".tmp", nullptr, &reserved), TEMP_CREATED);
    std::string reserved_name = take_text(reserved);
    EXPECT_EQ(plat_file_status(reserved_name.c_str()), PLAT_REGULAR);
    EXPECT_EQ(file_text(reserved_name), "");

    FILE* stream = nullptr;
    char* opened = nullptr;
    ASSERT_EQ(temp_create(dir.c_str(), "cr", ".tmp", &stream, &opened), TEMP_CREATED);
    ASSERT_NE(stream, nullptr);
    std::string opened_name = take_text(opened);
    std::fputs("written through the stream\n", stream);
    std::fclose(stream);
    EXPECT_NE(opened_name, reserved_name);
    EXPECT_EQ(file_text(opened_name), "written through the stream\n");
}

TEST(TempCreate, ReportsACreationThatFailsForAnotherReasonWithItsName) {
    ScratchDir scratch;
    std::string missing = scratch.name("absent");
    for (bool with_stream : {false, true}) {
        FILE* stream = nullptr;
        char* name = nullptr;
        EXPECT_EQ(
            temp_create(missing.c_str(), "cr", ".cmd", with_stream ? &stream : nullptr, &name),
            TEMP_FAILED);
        std::string failed = take_text(name);
        EXPECT_EQ(failed.rfind(missing + formed_separator + "cr", 0), 0u) << failed;
        EXPECT_EQ(stream, nullptr);
    }
    EXPECT_EQ(plat_file_status(missing.c_str()), PLAT_MISSING);
}

TEST(TempCreate, GivesNoNameOnceEveryNameOfThePatternIsTaken) {
    ScratchDir scratch;
    // A seven-character prefix leaves 26 names.
    std::set<std::string> names;
    for (int i = 0; i < 26; ++i) {
        char* name = nullptr;
        ASSERT_EQ(temp_create(scratch.name().c_str(), "abcdefg", ".t", nullptr, &name),
                  TEMP_CREATED);
        EXPECT_TRUE(names.insert(take_text(name)).second);
    }
    char* name = reinterpret_cast<char*>(1);
    EXPECT_EQ(temp_create(scratch.name().c_str(), "abcdefg", ".t", nullptr, &name), TEMP_NO_NAME);
    EXPECT_EQ(name, nullptr);
}

}  // namespace
