/*
 * Checks that full_path completes relative names with a directory it remembers, not with the one
 * current at each call. Both tests change directory between calls and compare the results, using
 * path_reset to make it forget. The remembered directory outlasts a test, so the order of these
 * calls matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/path.h"
#include "tests/unit/path/owned_text.h"
#include "tests/unit/platform/scratch_dir.h"

namespace {

// The directory full_path keeps is the one current at its first call, until
// path_reset.
TEST(FullPath, KeepsTheCurrentDirectoryOfTheFirstCall) {
    ScratchDir scratch;
    CurrentDirGuard guard;
    // An earlier test may have left a directory remembered.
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
    // This call makes full_path remember a directory before the change below.
    std::string before = take_text(full_path(""));
    ASSERT_EQ(plat_change_dir(scratch.name().c_str()), 0);
    std::string now = formed_name(std::filesystem::current_path().string());
    ASSERT_NE(before, now + formed_separator);

    path_reset();
    EXPECT_EQ(take_text(full_path("")), now + formed_separator);
    EXPECT_EQ(take_text(full_path("a/../b.txt")), now + formed_separator + "b.txt");
    // Keeps the scratch directory from being remembered in later tests.
    path_reset();
}

}  // namespace
