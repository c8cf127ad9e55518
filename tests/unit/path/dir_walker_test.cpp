#include "support/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "platform/platform.h"
#include "tests/unit/platform/scratch_dir.h"

namespace fs = std::filesystem;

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
    EXPECT_EQ(entries(walker_),
              (std::set<std::string>{dir_ + formed_separator + "a.txt",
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
    EXPECT_EQ(entries(dots),
              (std::set<std::string>{dir_ + "\\sub" + formed_separator + ".",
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
