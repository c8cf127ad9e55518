// The start-up routine shared by the programs of the toolchain: command files
// are expanded, "-V" shows the version banner, "-?" the banner and the usage.
#pragma once

#include <cstdio>

enum startup_result {
    STARTUP_CONTINUE = 0,  // go on with the program
    STARTUP_DONE = 1,      // "-V", "-?" or the usage was handled: end with status 0
};

// Writes the program's usage text to the stream.
using startup_usage_printer = void (*)(std::FILE* stream);

// Expands command files (unless switched off), then answers "-V" and "-?"
// anywhere after the program name. The banner goes to the error stream, the
// usage to standard output. Without either option the banner is printed
// unless COPYRIGHT holds the brand word or the banner is only shown on
// request. On return the count and vector are the expanded ones.
startup_result tool_startup(int* argc, char*** argv, startup_usage_printer print_usage);

// The start-up without arguments: prints the banner when force is set, or
// when announce is set and COPYRIGHT does not hold the brand word.
startup_result tool_startup_banner(int announce, int force);

// Settings, each off until switched on; none can be switched off again.
void startup_set_banner_on_request();  // banner only for "-V", "-?" or the usage
void startup_set_usage_if_no_args();   // no arguments act like "-?"
void startup_set_no_argfiles();        // command files are not expanded
