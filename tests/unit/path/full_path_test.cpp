#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/path.h"
#include "tests/unit/path/owned_text.h"
#include "tests/unit/platform/scratch_dir.h"

namespace {

// The only test of this program that calls full_path: the directory it
// keeps is the one current at its first call, for the whole process.
TEST(FullPath, KeepsTheCurrentDirectoryOfTheFirstCall) {
    ScratchDir scratch;
    CurrentDirGuard guard;
    std::string first = formed_name(std::filesystem::current_path().string());

    EXPECT_EQ(take_text(full_path("")), first + formed_separator);
    EXPECT_EQ(take_text(full_path("sub/./f.txt")), first + formed_name("/sub/f.txt"));
    EXPECT_EQ(take_text(full_path("sub\\g.txt")), first + formed_name("/sub/g.txt"));

    ASSERT_EQ(plat_change_dir(scratch.name().c_str()), 0);
    EXPECT_EQ(take_text(full_path("")), first + formed_separator);
    EXPECT_EQ(take_text(full_path("f.txt")), first + formed_separator + "f.txt");
}

}  // namespace
