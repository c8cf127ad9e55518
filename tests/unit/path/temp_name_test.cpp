#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/platform.h"
#include "support/path.h"
#include "tests/unit/path/owned_text.h"
#include "tests/unit/platform/scratch_dir.h"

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
        EXPECT_EQ(temp_create(missing.c_str(), "cr", ".cmd", with_stream ? &stream : nullptr, &name),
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
        ASSERT_EQ(temp_create(scratch.name().c_str(), "abcdefg", ".t", nullptr, &name), TEMP_CREATED);
        EXPECT_TRUE(names.insert(take_text(name)).second);
    }
    char* name = reinterpret_cast<char*>(1);
    EXPECT_EQ(temp_create(scratch.name().c_str(), "abcdefg", ".t", nullptr, &name), TEMP_NO_NAME);
    EXPECT_EQ(name, nullptr);
}

}  // namespace
