/*
 * Checks how program_dir finds the directory of a program from its name, and how path_reset clears
 * what it remembers. The first tests need no files, as their names carry a directory or a drive or
 * are empty. The ProgramSearch tests look up bare names, so their answers depend on the current
 * directory and PATH, which the fixture arranges before each test. Results asked for with a third
 * argument go through take_text; the others are compared in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/path.h"
#include "tests/unit/path/owned_text.h"
#include "tests/unit/platform/scratch_dir.h"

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
        // A drive alone gets no separator: "D:tool" gives "D:", since "D:\" would mean the root of
        // the drive instead.
        EXPECT_EQ(std::string(program_dir(c.name, nullptr, nullptr)), formed_name(c.dir)) << c.name;
    }
}

TEST(ProgramDir, KeepsItsResultForCallsWithoutAName) {
    char* kept = program_dir("", "bin/velk", nullptr);
    EXPECT_EQ(std::string(kept), formed_name("bin\\"));
    // Both sides are char pointers, so this compares addresses: the very same text must come back,
    // not an equal copy.
    EXPECT_EQ(program_dir(nullptr, nullptr, nullptr), kept);
    EXPECT_EQ(program_dir("", "", nullptr), kept);
    EXPECT_EQ(take_text(program_dir(nullptr, nullptr, "../lib/")), formed_name("lib\\"));
    // A new name replaces the kept "bin\", and ".." then cancels its last directory:
    // "D:\velk\bin\" with "../lib/" becomes "D:\velk\lib\".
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
        // Saved before anything can fail, because TearDown runs even after a failed assertion in
        // SetUp.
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
    // ASSERT_EQ returns from the function it stands in, so this must return void, and a failure
    // here does not by itself stop the caller.
    static void set_path(const std::string& value) {
        ASSERT_EQ(plat_setenv("PATH", value.c_str()), 0);
    }
    std::string bin2_dir() const { return formed_name(scratch_.name("bin2")) + formed_separator; }

    ScratchDir scratch_;
    // Members are destroyed in reverse order, so the guard ends while the scratch directory still
    // exists.
    CurrentDirGuard guard_;
    std::string saved_path_;
};

TEST_F(ProgramSearch, FindsTheProgramAlongPath) {
    EXPECT_STREQ(program_dir("tool", nullptr, nullptr), bin2_dir().c_str());
    EXPECT_EQ(take_text(program_dir("tool", nullptr, "../lib")),
              formed_name(scratch_.name("lib")));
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
    // Leaves "tools\" as the kept directory, so the empty text below must come from the failed
    // search.
    program_dir("tools/tool", nullptr, nullptr);
    EXPECT_STREQ(program_dir("absent", nullptr, nullptr), "");
}

TEST_F(ProgramSearch, TriesANameWithAnExtensionUnchanged) {
    // Where the system adds a suffix, a decoy earlier on PATH carries the
    // name with the suffix added; it must not be taken.
    if (*plat_exe_suffix() != '\0') {
        // Without a suffix this file would be a true match in bin1, so it is made only where a
        // suffix exists.
        ASSERT_TRUE(write_file(scratch_.path() / "bin1" / program_file("tool.com")));
    }
    EXPECT_STREQ(program_dir("tool.com", nullptr, nullptr), bin2_dir().c_str());
}

}  // namespace
