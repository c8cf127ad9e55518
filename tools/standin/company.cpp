// The controls that concern the runs beside this one: what a run writes to
// its standard streams, for the order in which the control program passes
// it on, and a meeting of runs that only succeeds when they run at once.
#include <cstdio>
#include <string>

#include "platform/capture.h"
#include "platform/platform.h"
#include "tools/standin/standin.h"

namespace {

// How long the runs of a meeting wait for each other before giving up.
constexpr int MEETING_PATIENCE_MS = 20000;
constexpr int MEETING_POLL_MS = 5;

// The last word without its directory: the run's input, for most tools.
std::string last_word(const standin_run& run) {
    if (run.words.empty()) return "";
    const std::string& word = run.words.back();
    std::size_t cut = word.find_last_of("\\/:");
    return cut == std::string::npos ? word : word.substr(cut + 1);
}

int count_arrivals(const std::string& directory) {
    const char* name = nullptr;
    plat_listing* listing =
        plat_listing_open((directory + plat_dir_separator() + "*.*").c_str(), &name);
    int arrived = 0;
    for (; name != nullptr; name = plat_listing_next(listing)) {
        if (std::string(name).rfind("here-", 0) == 0) ++arrived;
    }
    plat_listing_close(listing);
    return arrived;
}

}  // namespace

void standin_talk(const standin_run& run, int lines) {
    std::string input = last_word(run);
    for (int line = 1; line <= lines; ++line) {
        std::printf("%s says line %d about %s\n", run.tool.c_str(), line, input.c_str());
        std::fprintf(stderr, "%s: warning %d about %s\n", run.tool.c_str(), line, input.c_str());
    }
    std::fflush(stdout);
}

bool standin_meet(const standin_run& run, int count) {
    const char* directory = plat_getenv("VELK_STANDIN_MEET_DIR");
    if (directory == nullptr) return false;
    std::string here =
        std::string(directory) + plat_dir_separator() + "here-" + run.tool + "-" + last_word(run);
    if (!standin_write_file(here, "")) return false;
    for (int waited = 0; waited < MEETING_PATIENCE_MS; waited += MEETING_POLL_MS) {
        if (count_arrivals(directory) >= count) return true;
        plat_sleep_ms(MEETING_POLL_MS);
    }
    std::fprintf(stderr, "%s: only %d of %d runs met\n", run.tool.c_str(),
                 count_arrivals(directory), count);
    return false;
}
