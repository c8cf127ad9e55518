// The banner's title and layout. The title is fixed once built, so each case
// runs in a child process forked from a parent that never builds it.
#include "startup/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "startup_test_support.h"

namespace {

using testing::ExitedWithCode;

// Ends the child after writing the text to stderr, the stream that EXPECT_EXIT matches. Exit code
// 0 tells this end from a crash.
[[noreturn]] void show(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::exit(0);
}

TEST(BannerDeathTest, DefaultTitleAndBanner) {
    EXPECT_EXIT(show(banner_title()), ExitedWithCode(0), whole("KORVEN control program"));
    EXPECT_EXIT(
        {
            print_banner();
            std::exit(0);
        },
        ExitedWithCode(0), whole(DEFAULT_BANNER));
}

TEST(BannerDeathTest, WidthFollowsTheLongerOfTitleAndNotice) {
    struct layout_case {
        std::string notice;
        std::string expected;
    };
    // The version starts three blanks after the longer of title and notice, trailing blanks of the
    // notice not counted. The title has 22 characters, so a short notice puts it after 22 + 3 = 25
    // and the notice of 50 after 22 + 31 = 53.
    const std::string line_end = "v?.?r0 Build 023\n";
    const std::string long_notice(50, 'n');
    const layout_case cases[] = {
        {"Short", "KORVEN control program   " + line_end + "Short\n"},
        {"Short     ", "KORVEN control program   " + line_end + "Short\n"},
        {"   ", "KORVEN control program   " + line_end + "\n"},
        {long_notice,
         "KORVEN control program" + std::string(31, ' ') + line_end + long_notice + "\n"},
        {long_notice + "      ",
         "KORVEN control program" + std::string(31, ' ') + line_end + long_notice + "\n"},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE("notice \"" + c.notice + "\"");
        EXPECT_EXIT(
            {
                banner_set_notice(c.notice.c_str());
                show(banner_text());
            },
            ExitedWithCode(0), whole(c.expected));
    }
}

TEST(BannerDeathTest, VersionAndRevisionAreSupplied) {
    // The default notice has 42 characters, so 42 + 3 - 22 = 23 blanks follow the title.
    const std::string title = "KORVEN control program" + std::string(23, ' ');
    const std::string notice = "Copyright (c) KORVEN. All rights reserved.\n";
    EXPECT_EXIT(
        {
            banner_set_version("1.2", "3");
            show(banner_text());
        },
        ExitedWithCode(0), whole(title + "v1.2r3 Build 023\n" + notice));
    // A version is cut to eight characters, and a null revision counts as 0.
    EXPECT_EXIT(
        {
            banner_set_version("123456789", nullptr);
            show(banner_text());
        },
        ExitedWithCode(0), whole(title + "v12345678r0 Build 023\n" + notice));
}

TEST(BannerDeathTest, ProductFamilyCountsOnlyBeforeTheTitleIsBuilt) {
    // Until the title is built, a later family replaces an earlier one.
    EXPECT_EXIT(
        {
            set_product_family("first");
            set_product_family("M16C");
            show(banner_title());
        },
        ExitedWithCode(0), whole("KORVEN M16C control program"));
    // The first call builds the title, so the family set after it has no effect.
    EXPECT_EXIT(
        {
            banner_title();
            set_product_family("M16C");
            show(banner_title());
        },
        ExitedWithCode(0), whole("KORVEN control program"));
    // Null takes the family back out, together with its blank.
    EXPECT_EXIT(
        {
            set_product_family("M16C");
            set_product_family(nullptr);
            show(banner_title());
        },
        ExitedWithCode(0), whole("KORVEN control program"));
}

TEST(BannerDeathTest, OverlongTitleIsCutToItsBuffer) {
    // Title and banner both stop at 1023 characters, which with the closing NUL makes 1024. The
    // banner's last character must still be the newline, so the cut may not take away the line
    // end.
    EXPECT_EXIT(
        {
            set_product_family(std::string(2000, 'F').c_str());
            const char* text = banner_text();
            std::size_t length = std::strlen(text);
            show(std::to_string(std::strlen(banner_title())) + " " + std::to_string(length) +
                 (text[length - 1] == '\n' ? " newline" : " cut"));
        },
        ExitedWithCode(0), whole("1023 1023 newline"));
}

}  // namespace
