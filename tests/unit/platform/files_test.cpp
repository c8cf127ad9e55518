/*
 * Exercises the file, directory, lock, listing, environment and clock calls of the platform layer
 * against the real system. Each test that touches files works in its own ScratchDir and checks the
 * effect through std::filesystem or a second platform call, not just through the returned status.
 * Failure cases mostly use a name under an "absent" directory that is never created. The tests
 * share no files, but the order of calls within each one matters, since later checks build on the
 * state left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/platform.h"
#include "tests/unit/platform/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(PlatFileStatus, TellsTheKindAlsoForBackslashNames) {
    ScratchDir scratch;
    fs::create_directory(scratch.path() / "sub");
    ASSERT_TRUE(write_file(scratch.path() / "sub" / "f.txt"));
    std::string dir = windows_form(scratch.name());
    EXPECT_EQ(plat_file_status((dir + "\\sub").c_str()), PLAT_DIRECTORY);
    EXPECT_EQ(plat_file_status((dir + "\\sub\\f.txt").c_str()), PLAT_REGULAR);
    // Both separators may be mixed in one name.
    EXPECT_EQ(plat_file_status((dir + "\\sub/f.txt").c_str()), PLAT_REGULAR);
    EXPECT_EQ(plat_file_status((dir + "\\absent").c_str()), PLAT_MISSING);
    EXPECT_EQ(plat_file_status(""), PLAT_MISSING);
    EXPECT_EQ(plat_entry_status((dir + "\\sub").c_str()), PLAT_DIRECTORY);
    EXPECT_EQ(plat_entry_status((dir + "\\sub\\f.txt").c_str()), PLAT_REGULAR);
    EXPECT_EQ(plat_entry_status((dir + "\\absent").c_str()), PLAT_MISSING);
}

TEST(PlatDirectories, MakeAndRemove) {
    ScratchDir scratch;
    std::string dir = scratch.name("d");
    EXPECT_EQ(plat_make_dir(dir.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(dir));
    // The directory exists by now, so making it again is an error, not a success without effect.
    EXPECT_EQ(plat_make_dir(dir.c_str()), -1);
    // Only the last part of a name is created; a missing parent makes the call fail.
    EXPECT_EQ(plat_make_dir(scratch.name("absent/d").c_str()), -1);

    ASSERT_TRUE(write_file(fs::path(dir) / "f"));
    // A directory that still holds a file is refused, and the next check shows that its contents
    // were not deleted along the way.
    EXPECT_EQ(plat_remove_dir(dir.c_str()), -1);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "f"));
    fs::remove(fs::path(dir) / "f");
    EXPECT_EQ(plat_remove_dir(dir.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(plat_remove_dir(dir.c_str()), -1);
}

TEST(PlatFiles, MakeWritableThenDelete) {
    ScratchDir scratch;
    fs::path file = scratch.path() / "ro.txt";
    ASSERT_TRUE(write_file(file));
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    // Windows normally refuses to delete a read-only file, which is why the file is made writable
    // before the deletion.
    EXPECT_EQ(plat_make_writable(file.string().c_str()), 0);
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(plat_delete_file(file.string().c_str()), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(plat_delete_file(file.string().c_str()), -1);
    EXPECT_EQ(plat_make_writable(file.string().c_str()), -1);
}

TEST(PlatStreams, ExclusiveCreationRefusesAnExistingName) {
    ScratchDir scratch;
    std::string name = scratch.name("new.txt");
    FILE* created = plat_create_stream(name.c_str());
    ASSERT_NE(created, nullptr);
    std::fputs("first\n", created);
    std::fclose(created);
    // Why the creation failed: the name is taken (by a file or a
    // directory), or the creation is impossible for another reason.
    int taken = -1;
    // taken starts at -1, a value neither outcome uses, so the check that follows also proves that
    // the call wrote it.
    EXPECT_EQ(plat_create_stream(name.c_str(), &taken), nullptr);
    EXPECT_EQ(taken, 1);
    fs::create_directory(scratch.path() / "dir");
    taken = -1;
    EXPECT_EQ(plat_create_stream(scratch.name("dir").c_str(), &taken), nullptr);
    EXPECT_EQ(taken, 1);
    taken = -1;
    // The parent is missing, so the name is not taken and the reason must be 0; a caller trying
    // other names could not get past this failure.
    EXPECT_EQ(plat_create_stream(scratch.name("absent/x").c_str(), &taken), nullptr);
    EXPECT_EQ(taken, 0);

    // Reading "first" back shows that the refused second creation did not truncate the file.
    FILE* in = plat_open_stream(name.c_str(), "r");
    ASSERT_NE(in, nullptr);
    char line[16] = {};
    EXPECT_NE(std::fgets(line, sizeof line, in), nullptr);
    std::fclose(in);
    EXPECT_STREQ(line, "first\n");

    // Reserving leaves an empty file behind and has three results: 0 for a name now held, 1 for a
    // name already taken by a file or directory, and -1 when creation fails for another reason.
    EXPECT_EQ(plat_reserve_name(scratch.name("reserved").c_str()), 0);
    EXPECT_EQ(fs::file_size(scratch.path() / "reserved"), 0u);
    EXPECT_EQ(plat_reserve_name(scratch.name("reserved").c_str()), 1);
    EXPECT_EQ(plat_reserve_name(name.c_str()), 1);
    EXPECT_EQ(plat_reserve_name(scratch.name("dir").c_str()), 1);
    EXPECT_EQ(plat_reserve_name(scratch.name("absent/x").c_str()), -1);
}

TEST(PlatStreams, OpeningRefusesADirectory) {
    ScratchDir scratch;
    // On Linux a plain fopen for reading succeeds on a directory and only the later read fails, so
    // the refusal has to come from the platform call.
    EXPECT_EQ(plat_open_stream(scratch.name().c_str(), "r"), nullptr);
    EXPECT_EQ(plat_open_stream(scratch.name("absent").c_str(), "r"), nullptr);
}

TEST(PlatLocks, SharedLocksExcludeTheExclusiveOne) {
    ScratchDir scratch;
    std::string name = scratch.name("use.lck");
    // Two openings stand for two builds: each lock belongs to its opening.
    plat_lock* first = plat_lock_open(name.c_str());
    // Opening creates the file if needed, without writing to it, and a second opening of the same
    // name succeeds while the first is still open.
    plat_lock* second = plat_lock_open(name.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(fs::file_size(scratch.path() / "use.lck"), 0u);
    // The second argument chooses the kind of lock, 0 for shared and 1 for exclusive. The calls
    // below that are expected to fail pass 0 as the last argument and get -1 back.
    EXPECT_EQ(plat_lock_take(first, 0, 1), 0);
    EXPECT_EQ(plat_lock_take(second, 0, 0), 0);
    plat_lock_release(second);
    // The first opening still holds its shared lock, which is enough to keep the exclusive one
    // out.
    EXPECT_EQ(plat_lock_take(second, 1, 0), -1);
    plat_lock_release(first);
    EXPECT_EQ(plat_lock_take(second, 1, 0), 0);
    EXPECT_EQ(plat_lock_take(first, 0, 0), -1);
    // Closed without a release before it: closing must drop the exclusive lock, or the next take
    // would fail.
    plat_lock_close(second);
    EXPECT_EQ(plat_lock_take(first, 1, 0), 0);
    plat_lock_close(first);
    plat_lock_close(nullptr);
    EXPECT_EQ(plat_lock_open(scratch.name("absent/use.lck").c_str()), nullptr);
}

TEST(PlatLocks, TellWhetherTheNameStillNamesTheLockedFile) {
    ScratchDir scratch;
    std::string name = scratch.name("use.lck");
    plat_lock* lock = plat_lock_open(name.c_str());
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(plat_lock_take(lock, 1, 1), 0);
    EXPECT_EQ(plat_lock_names_file(lock, name.c_str()), 1);
    std::string other = scratch.name("other.lck");
    ASSERT_TRUE(write_file(other, ""));
    // Both files are empty, so equal contents are not enough; the name has to lead to the very
    // file that is open.
    EXPECT_EQ(plat_lock_names_file(lock, other.c_str()), 0);
    EXPECT_EQ(plat_lock_names_file(lock, scratch.name("absent.lck").c_str()), 0);
#ifndef _WIN32
    // Deleted by its holder while another waited for it. (On Windows the
    // name of a file whose deletion is pending stays with it until the last
    // handle is closed, so no one can open another file under it meanwhile.)
    EXPECT_EQ(plat_delete_file(name.c_str()), 0);
    // The lock is still held on the deleted file, but the name no longer leads to it, so a holder
    // has to ask again before relying on the lock.
    EXPECT_EQ(plat_lock_names_file(lock, name.c_str()), 0);
#endif
    plat_lock_close(lock);
}

TEST(PlatFiles, ReplaceTakesTheOldNameInOneStep) {
    ScratchDir scratch;
    std::string name = scratch.name("inst.lst");
    std::string next = scratch.name("inst.new");
    ASSERT_TRUE(write_file(name, "old\n"));
    ASSERT_TRUE(write_file(next, "new\n"));
    // The target already exists and must be overwritten, which a plain rename on Windows refuses
    // to do.
    EXPECT_EQ(plat_replace_file(next.c_str(), name.c_str()), 0);
    EXPECT_FALSE(fs::exists(next));
    std::ifstream in(name);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "new");
    // The source name was used up by the first replacement, so repeating the call fails.
    EXPECT_EQ(plat_replace_file(next.c_str(), name.c_str()), -1);
}

// The names a listing of the pattern returns; a listing that cannot be
// opened fails the test.
std::set<std::string> listed_names(const std::string& pattern) {
    const char* name = nullptr;
    // Opening already delivers the first name through its second argument; plat_listing_next gives
    // the following ones until it returns null.
    plat_listing* listing = plat_listing_open(pattern.c_str(), &name);
    EXPECT_NE(listing, nullptr) << pattern;
    std::set<std::string> names;
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
    // above and the loop is skipped here.
    if (listing == nullptr) return names;
    for (; name != nullptr; name = plat_listing_next(listing)) names.insert(name);
    plat_listing_close(listing);
    return names;
}

TEST(PlatListing, ReturnsEveryNameWithTheDotEntries) {
    ScratchDir scratch;
    ASSERT_TRUE(write_file(scratch.path() / "a.txt"));
    ASSERT_TRUE(write_file(scratch.path() / "noext"));
    fs::create_directory(scratch.path() / "sub");
    std::string pattern = windows_form(scratch.name()) + "\\*.*";
    // The pattern "*.*" has to match "noext" and "sub" too, as it does on Windows, although
    // neither has a dot. Comparing sets leaves the order of the listing open.
    EXPECT_EQ(listed_names(pattern), (std::set<std::string>{".", "..", "a.txt", "noext", "sub"}));

    const char* name = nullptr;
    std::string absent = windows_form(scratch.name("absent")) + "\\*.*";
    EXPECT_EQ(plat_listing_open(absent.c_str(), &name), nullptr);
}

// The pattern is the caller's, read only: a pattern in the slash form, as
// the directory walker and the engine make them, is listed and left as it
// was given.
TEST(PlatListing, LeavesTheCallersPatternAsItWas) {
    ScratchDir scratch;
    ASSERT_TRUE(write_file(scratch.path() / "a.txt"));
    const std::string given = scratch.name() + "/*.*";
    std::string pattern = given;
    EXPECT_EQ(listed_names(pattern), (std::set<std::string>{".", "..", "a.txt"}));
    // listed_names takes the string by reference, so the listing saw this very buffer. Going
    // through c_str() also reveals a terminator written into the middle of it.
    EXPECT_EQ(std::string(pattern.c_str()), given);
}

TEST(PlatCurrentDir, ReportsAndChangesTheCurrentDirectory) {
    ScratchDir scratch;
    // Declared after scratch, so it is destroyed first, while the directory made current below
    // still exists.
    CurrentDirGuard guard;
    ASSERT_EQ(plat_change_dir(scratch.name().c_str()), 0);
    char buffer[2048];
    ASSERT_EQ(plat_current_dir(buffer, sizeof buffer), 0);
    // The system may report the directory with symbolic links resolved, so the expected path is
    // made canonical first.
    EXPECT_EQ(fs::path(buffer), fs::canonical(scratch.path()));
    char small[2];
    // Two bytes hold one character and the terminator, too few for this path; the call must fail,
    // not cut the text short.
    EXPECT_EQ(plat_current_dir(small, sizeof small), -1);
    EXPECT_EQ(plat_change_dir(scratch.name("absent").c_str()), -1);
}

TEST(PlatEnvironment, SetsWhatItReadsBack) {
    EXPECT_EQ(plat_getenv("VELK_PLATFORM_TEST_UNSET"), nullptr);
    ASSERT_EQ(plat_setenv("VELK_PLATFORM_TEST", "one two"), 0);
    ASSERT_NE(plat_getenv("VELK_PLATFORM_TEST"), nullptr);
    EXPECT_STREQ(plat_getenv("VELK_PLATFORM_TEST"), "one two");
    // Setting a variable that already has a value must replace it.
    ASSERT_EQ(plat_setenv("VELK_PLATFORM_TEST", "three"), 0);
    EXPECT_STREQ(plat_getenv("VELK_PLATFORM_TEST"), "three");
}

TEST(PlatClock, GivesSecondsAndMilliseconds) {
    long seconds = 0;
    // Starts outside the valid range, so the lower bound check fails if the call leaves it
    // unwritten.
    int milliseconds = -1;
    std::time_t before = std::time(nullptr);
    plat_clock(&seconds, &milliseconds);
    std::time_t after = std::time(nullptr);
    EXPECT_GE(seconds, static_cast<long>(before));
    // time() may read a coarser clock that lags by a tick.
    EXPECT_LE(seconds, static_cast<long>(after) + 1);
    EXPECT_GE(milliseconds, 0);
    EXPECT_LE(milliseconds, 999);
}

}  // namespace
