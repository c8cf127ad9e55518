// The start-up sequence and its settings, and the version banner.
#include "startup/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/platform.h"
#include "tests/unit/startup/startup_fixture.h"

// ---- the start-up sequence ------------------------------------------------------------------
// The start-up sequence: command files first, then "-V" and "-?", and the
// banner unless COPYRIGHT silences it.
//
// The settings can only be switched on, and the title is fixed once built, so
// every case runs in a child process (a death test) forked from a parent that
// never touches them. The child describes the outcome on the error stream
// after whatever start-up printed there.

namespace {

// Sets COPYRIGHT, or removes it for null.
void set_copyright(const char* value) {
    if (value != nullptr) {
        plat_setenv("COPYRIGHT", value);
    } else {
        plat_unsetenv("COPYRIGHT");
    }
}

using testing::ExitedWithCode;
using args = std::vector<std::string>;

enum : unsigned {
    USAGE_IF_NO_ARGS = 1,
    BANNER_ON_REQUEST = 2,
    NO_ARGFILES = 4,
};

void report_usage(std::FILE* stream) {
    std::fprintf(stderr, "usage on %s\n", stream == stdout ? "stdout" : "another stream");
}

// Runs tool_startup and writes "done" or "continue" and the arguments after
// the program name, each in brackets, then ends the process.
[[noreturn]] void run_startup(unsigned settings, const char* copyright, const args& arguments) {
    if (settings & USAGE_IF_NO_ARGS) startup_set_usage_if_no_args();
    if (settings & BANNER_ON_REQUEST) startup_set_banner_on_request();
    if (settings & NO_ARGFILES) startup_set_no_argfiles();
    set_copyright(copyright);
    arg_vector given(arguments);
    int argc = given.argc();
    char** argv = given.argv();
    startup_result result = tool_startup(&argc, &argv, report_usage);
    std::fputs(result == STARTUP_DONE ? "done" : "continue", stderr);
    for (int i = 1; i < argc; ++i) std::fprintf(stderr, "[%s]", argv[i]);
    std::fputs("\n", stderr);
    std::exit(0);
}

struct startup_case {
    const char* what;
    unsigned settings;
    const char* copyright;
    args arguments;
    std::string expected;
};

const std::string USAGE = "usage on stdout\n";

TEST(StartupDeathTest, OptionsSettingsAndCopyright) {
    const startup_case cases[] = {
        {"-V shows the banner and stops",
         0,
         "KORVEN",
         {"velk", "a.c", "-V"},
         DEFAULT_BANNER + "done[a.c][-V]\n"},
        {"-? adds the usage on standard output",
         0,
         "KORVEN",
         {"velk", "-?"},
         DEFAULT_BANNER + USAGE + "done[-?]\n"},
        {"--help is -? by its other name",
         0,
         "KORVEN",
         {"velk", "a.c", "--help"},
         DEFAULT_BANNER + USAGE + "done[a.c][--help]\n"},
        {"no arguments act like -? when asked to",
         USAGE_IF_NO_ARGS,
         "KORVEN",
         {"velk"},
         DEFAULT_BANNER + USAGE + "done\n"},
        {"no arguments otherwise go on", 0, "KORVEN", {"velk"}, "continue\n"},
        {"the brand word silences the banner", 0, "KORVEN", {"velk", "a.c"}, "continue[a.c]\n"},
        {"no COPYRIGHT: banner", 0, nullptr, {"velk", "a.c"}, DEFAULT_BANNER + "continue[a.c]\n"},
        {"another case of the word: banner", 0, "korven", {"velk"}, DEFAULT_BANNER + "continue\n"},
        {"the word with a blank: banner", 0, "KORVEN ", {"velk"}, DEFAULT_BANNER + "continue\n"},
        {"banner on request only", BANNER_ON_REQUEST, nullptr, {"velk", "a.c"}, "continue[a.c]\n"},
        {"banner on request for -V",
         BANNER_ON_REQUEST,
         nullptr,
         {"velk", "-V"},
         DEFAULT_BANNER + "done[-V]\n"},
        {"-V as the program name does not count", 0, "KORVEN", {"-V", "a.c"}, "continue[a.c]\n"},
        {"only the exact options count",
         0,
         "KORVEN",
         {"velk", "-v", "-VV", "-??", "V", "-help", "--HELP", "--help=x", "--helpme"},
         "continue[-v][-VV][-??][V][-help][--HELP][--help=x][--helpme]\n"},
        {"command files left alone when switched off",
         NO_ARGFILES,
         "KORVEN",
         {"velk", "-f", "missing"},
         "continue[-f][missing]\n"},
    };
    for (const startup_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(run_startup(c.settings, c.copyright, c.arguments), ExitedWithCode(0),
                    whole(c.expected));
    }
}

TEST(StartupDeathTest, CommandFilesAreExpandedFirst) {
    temp_dir dir;
    std::string version_file = dir.write("version", "-V x");
    std::string empty_file = dir.write("empty", " \n");
    EXPECT_EXIT(run_startup(0, "KORVEN", {"velk", "-f", version_file}), ExitedWithCode(0),
                whole(DEFAULT_BANNER + "done[-V][x]\n"));
    EXPECT_EXIT(run_startup(USAGE_IF_NO_ARGS, "KORVEN", {"velk", "-f" + empty_file}),
                ExitedWithCode(0), whole(DEFAULT_BANNER + USAGE + "done\n"));
    // An expansion error ends the program through the reporter. The name
    // does not depend on the directory, which the child of a death test
    // draws anew where it is a new process (Windows).
    std::string missing = "velk_startup_missing_command_file";
    EXPECT_EXIT(run_startup(0, "KORVEN", {"velk", "-f", missing}), ExitedWithCode(1),
                whole("kvn_argfile: error for file \"" + missing + "\"\n"));
}

// Prints the banner or not by the two flags, then ends the process.
[[noreturn]] void run_banner_startup(const char* copyright, int announce, int force) {
    set_copyright(copyright);
    startup_result result = tool_startup_banner(announce, force);
    std::fputs(result == STARTUP_CONTINUE ? "continue\n" : "done\n", stderr);
    std::exit(0);
}

TEST(StartupDeathTest, BannerOnlyStartup) {
    struct banner_case {
        const char* copyright;
        int announce;
        int force;
        bool shown;
    };
    const banner_case cases[] = {
        {nullptr, 0, 0, false}, {nullptr, 1, 0, true},  {"KORVEN", 1, 0, false},
        {"other", 1, 0, true},  {"KORVEN", 0, 1, true},
    };
    for (const banner_case& c : cases) {
        SCOPED_TRACE(std::string(c.copyright ? c.copyright : "(unset)") + " announce " +
                     std::to_string(c.announce) + " force " + std::to_string(c.force));
        EXPECT_EXIT(run_banner_startup(c.copyright, c.announce, c.force), ExitedWithCode(0),
                    whole((c.shown ? DEFAULT_BANNER : "") + "continue\n"));
    }
}

}  // namespace

// ---- the banner -----------------------------------------------------------------------------
// The banner's title and layout. The title is fixed once built, so each case
// runs in a child process forked from a parent that never builds it.

namespace {

using testing::ExitedWithCode;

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
    const std::string title = "KORVEN control program" + std::string(23, ' ');
    const std::string notice = "Copyright (c) KORVEN. All rights reserved.\n";
    EXPECT_EXIT(
        {
            banner_set_version("1.2", "3");
            show(banner_text());
        },
        ExitedWithCode(0), whole(title + "v1.2r3 Build 023\n" + notice));
    EXPECT_EXIT(
        {
            banner_set_version("123456789", nullptr);
            show(banner_text());
        },
        ExitedWithCode(0), whole(title + "v12345678r0 Build 023\n" + notice));
}

TEST(BannerDeathTest, ProductFamilyCountsOnlyBeforeTheTitleIsBuilt) {
    EXPECT_EXIT(
        {
            set_product_family("first");
            set_product_family("M16C");
            show(banner_title());
        },
        ExitedWithCode(0), whole("KORVEN M16C control program"));
    EXPECT_EXIT(
        {
            banner_title();
            set_product_family("M16C");
            show(banner_title());
        },
        ExitedWithCode(0), whole("KORVEN control program"));
    EXPECT_EXIT(
        {
            set_product_family("M16C");
            set_product_family(nullptr);
            show(banner_title());
        },
        ExitedWithCode(0), whole("KORVEN control program"));
}

TEST(BannerDeathTest, OverlongTitleIsCutToItsBuffer) {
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
