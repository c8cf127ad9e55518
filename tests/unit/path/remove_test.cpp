/*
 * Checks remove_file and remove_tree by the result they return, 0 for success and -1 for failure,
 * and by what is left on disk. The tests build their entries in a ScratchDir through
 * std::filesystem, pass the name as a C string, and look again through std::filesystem, so the
 * functions are not judged by their own view of the disk. Where a tree can go only in part, the
 * checks cover both what must stay and what must be gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/path.h"
#include "tests/unit/platform/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Whether a read-only file resists deletion without its attribute cleared:
// on Windows it does; on POSIX only the directory's permissions count.
#ifdef _WIN32
constexpr bool read_only_file_resists_deletion = true;
#else
constexpr bool read_only_file_resists_deletion = false;
#endif

// Clears the write bits of owner, group and others and keeps the rest, so 0644 becomes 0444. This
// overload throws on failure, so a test cannot go on with a file that is still writable.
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
    // A name that is already gone is a failure, so the 0 above really stands for a deletion.
    EXPECT_EQ(remove_file(scratch.name("ro.txt").c_str()), -1);
}

TEST(RemoveTree, DeletesANestedTree) {
    ScratchDir scratch;
    fs::path tree = scratch.path() / "tree";
    fs::create_directories(tree / "sub1" / "sub2" / "sub3");
    // A directory without entries has to go too, though no file leads to it.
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
    // The directory keep lies above the read-only file, while gone lies beside that branch.
    // Placing b.txt inside keep shows whether a directory that must stay still loses its other
    // entries.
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
    // Each turn of the loop adds 201 characters: from 40 the length runs through 1045 to 1246 and
    // stops. The error_code overload lets a refused path become a skip instead of an exception.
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
    // Each call resets error when it succeeds, so the later links are tried only while there is no
    // failure to overwrite.
    if (!error) fs::create_symlink(outside / "precious.txt", tree / "to_file", error);
    // A status call that follows links reports this entry as missing, yet it must be deleted
    // before its directory can go.
    if (!error) fs::create_symlink(scratch.path() / "nothing", tree / "dangling", error);
    if (error) GTEST_SKIP() << "cannot make links here: " << error.message();

    EXPECT_EQ(remove_tree(tree.string().c_str()), 0);
    // symlink_status does not follow links, so even a dangling link under this name would count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

TEST(RemoveTree, FailsForAMissingDirectory) {
    ScratchDir scratch;
    EXPECT_EQ(remove_tree(scratch.name("absent").c_str()), -1);
    // The empty name must fail as well, not stand for the current directory.
    EXPECT_EQ(remove_tree(""), -1);
}

}  // namespace
