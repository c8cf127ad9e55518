// The start-up sequence and its settings, and the version banner.
#include "startup/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "startup/argfile.h"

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

void startup_set_banner_on_request() {
    banner_on_request = true;
}

void startup_set_usage_if_no_args() {
    usage_if_no_args = true;
}

void startup_set_no_argfiles() {
    no_argfiles = true;
}

startup_result tool_startup(int* argc, char*** argv, startup_usage_printer print_usage) {
    if (!no_argfiles) argfile_expand(argc, argv);
    // A stop signal that came while the command files were read (at the
    // prompt of "-f -") is the caller's to act on: no banner, no usage for
    // what was left unread.
    if (plat_interrupt_pending()) return STARTUP_CONTINUE;
    bool help = *argc <= 1 && usage_if_no_args;
    bool version = false;
    for (int i = 1; i < *argc; ++i) {
        const char* element = (*argv)[i];
        if (element == nullptr) continue;
        if (std::strcmp(element, "-V") == 0) version = true;
        // "--help" is the spelling that users of other programs try first.
        if (std::strcmp(element, "-?") == 0 || std::strcmp(element, "--help") == 0) help = true;
    }
    if (version || help || (!banner_on_request && !banner_silenced())) print_banner();
    if (help && print_usage != nullptr) print_usage(stdout);
    return version || help ? STARTUP_DONE : STARTUP_CONTINUE;
}

startup_result tool_startup_banner(int announce, int force) {
    if (force != 0 || (announce != 0 && !banner_silenced())) print_banner();
    return STARTUP_CONTINUE;
}

// ---- the banner ----------------------------------------------------------------------
// Title and banner live in fixed buffers for the whole process; a text that
// would not fit is cut at the end of its buffer.

namespace {

constexpr std::size_t BANNER_BUFFER_SIZE = 1024;
constexpr const char* TOOL_DESCRIPTION = "control program";
constexpr const char* BUILD = "023";

char title[BANNER_BUFFER_SIZE];
bool title_built = false;
char banner[BANNER_BUFFER_SIZE];
char notice[BANNER_BUFFER_SIZE] = "Copyright (c) KORVEN. All rights reserved.";
char version[BANNER_VERSION_MAX + 1] = "?.?";
char revision[BANNER_VERSION_MAX + 1] = "0";
char* product_family = nullptr;

// Copies as much of the text as the buffer holds.
void copy_cut(char* buffer, std::size_t size, const char* text) {
    std::snprintf(buffer, size, "%s", text);
}

void trim_trailing_blanks(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

}  // namespace

const char* banner_title() {
    if (!title_built) {
        if (product_family != nullptr) {
            std::snprintf(title, sizeof title, "%s %s %s", BANNER_BRAND, product_family,
                          TOOL_DESCRIPTION);
        } else {
            std::snprintf(title, sizeof title, "%s %s", BANNER_BRAND, TOOL_DESCRIPTION);
        }
        title_built = true;
    }
    return title;
}

const char* banner_text() {
    const char* line_title = banner_title();
    trim_trailing_blanks(notice);
    std::size_t width = std::max(std::strlen(line_title), std::strlen(notice)) + 3;
    int length =
        std::snprintf(banner, sizeof banner, "%-*sv%sr%s Build %s\n%s\n", static_cast<int>(width),
                      line_title, version, revision, BUILD, notice);
    // A cut banner still ends its last line.
    if (length >= static_cast<int>(sizeof banner)) banner[sizeof banner - 2] = '\n';
    return banner;
}

void print_banner() {
    std::fprintf(stderr, "%s", banner_text());
}

void set_product_family(const char* name) {
    std::free(product_family);
    product_family = nullptr;
    if (name == nullptr) return;
    std::size_t size = std::strlen(name) + 1;
    product_family = static_cast<char*>(std::malloc(size));
    if (product_family != nullptr) std::memcpy(product_family, name, size);
}

void banner_set_version(const char* new_version, const char* new_revision) {
    if (new_version != nullptr) copy_cut(version, sizeof version, new_version);
    if (new_revision != nullptr) copy_cut(revision, sizeof revision, new_revision);
}

void banner_set_notice(const char* new_notice) {
    copy_cut(notice, sizeof notice, new_notice != nullptr ? new_notice : "");
}
