// The start-up sequence and its settings.
#include "startup/startup.h"

#include <cstring>

#include "platform/platform.h"
#include "startup/argfile.h"
#include "startup/banner.h"

namespace {

// Expands command files, scans the resulting arguments for the two options, prints what they call
// for and tells the caller whether to go on. The switches below steer this and must be set before
// tool_startup runs.
bool banner_on_request = false;
bool usage_if_no_args = false;
bool no_argfiles = false;

// The control program puts the brand word into COPYRIGHT for the tools it
// starts, so that only it shows a banner.
bool banner_silenced() {
    const char* copyright = plat_getenv("COPYRIGHT");
    return copyright != nullptr && std::strcmp(copyright, BANNER_BRAND) == 0;
}

}  // namespace

void startup_set_banner_on_request() { banner_on_request = true; }

void startup_set_usage_if_no_args() { usage_if_no_args = true; }

void startup_set_no_argfiles() { no_argfiles = true; }

startup_result tool_startup(int* argc, char*** argv, startup_usage_printer print_usage) {
    // Expansion comes before the scan, so that the count and options examined are the expanded
    // ones.
    if (!no_argfiles) argfile_expand(argc, argv);
    // A count of 1 means the program name stands alone.
    bool help = *argc <= 1 && usage_if_no_args;
    bool version = false;
    for (int i = 1; i < *argc; ++i) {
        const char* element = (*argv)[i];
        if (element == nullptr) continue;
        if (std::strcmp(element, "-V") == 0) version = true;
        if (std::strcmp(element, "-?") == 0) help = true;
    }
    if (version || help || (!banner_on_request && !banner_silenced())) print_banner();
    if (help && print_usage != nullptr) print_usage(stdout);
    return version || help ? STARTUP_DONE : STARTUP_CONTINUE;
}

startup_result tool_startup_banner(int announce, int force) {
    if (force != 0 || (announce != 0 && !banner_silenced())) print_banner();
    return STARTUP_CONTINUE;
}
