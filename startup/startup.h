// The start-up routine shared by the programs of the toolchain: command files
// are expanded, "-V" shows the version banner, "-?" the banner and the usage;
// and the banner itself.
#pragma once

#include <cstdio>

enum startup_result {
    STARTUP_CONTINUE = 0,  // go on with the program
    STARTUP_DONE = 1,      // "-V", "-?" or the usage was handled: end with status 0
};

// Writes the program's usage text to the stream.
using startup_usage_printer = void (*)(std::FILE* stream);

// Expands command files (unless switched off), then answers "-V" and "-?"
// (or its other name "--help") anywhere after the program name. The banner goes to the error
// stream, the usage to standard output. Without either option the banner is printed unless
// COPYRIGHT holds the brand word or the banner is only shown on request. On return the count and
// vector are the expanded ones.
startup_result tool_startup(int* argc, char*** argv, startup_usage_printer print_usage);

// The start-up without arguments: prints the banner when force is set, or
// when announce is set and COPYRIGHT does not hold the brand word.
startup_result tool_startup_banner(int announce, int force);

// Settings, each off until switched on; none can be switched off again.
void startup_set_banner_on_request();  // banner only for "-V", "-?" or the usage
void startup_set_usage_if_no_args();   // no arguments act like "-?"
void startup_set_no_argfiles();        // command files are not expanded

// ---- the version banner: a title line that ends in the version, revision and
// build, and the copyright notice

// The maker's brand word; it starts the title, and a COPYRIGHT variable that
// holds it silences the banner.
constexpr const char* BANNER_BRAND = "KORVEN";

// The longest version or revision text; a longer one is cut.
constexpr int BANNER_VERSION_MAX = 8;

// The title: brand word, product family (when set) and tool description. It
// is built on first use and fixed from then on.
const char* banner_title();

// The whole banner, two lines each ending in a newline.
const char* banner_text();

// Writes the banner to the error stream.
void print_banner();

// Names the product family shown in the title (null: none). Takes effect only
// before the title is first built.
void set_product_family(const char* name);

// Supplies the version and revision texts ("?.?" and "0" until then); a null
// text leaves its value as it is.
void banner_set_version(const char* version, const char* revision);

// Replaces the copyright notice of line 2 (one line, no newline); a program
// that shares this banner gives its own notice here.
void banner_set_notice(const char* notice);
