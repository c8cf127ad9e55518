// The stand-in's course: read the arguments as every tool does, record them,
// then act as the controls say and write the tool's files.
#include <csignal>
#include <cstdio>

#include "engine/exit_status.h"
#include "platform/capture.h"
#include "platform/platform.h"
#include "startup/argfile.h"
#include "tools/standin/standin.h"

namespace {

constexpr int CWD_SIZE = 4096;

void expand_arguments(int argc, char** argv, standin_run* run) {
    char** words = argv;
    int count = argc;
    argfile_expand(&count, &words);
    for (int i = 1; i < count; ++i) run->words.push_back(words[i]);
    if (words != argv) argfile_free_argv(count, words);
}

std::string current_dir() {
    char buffer[CWD_SIZE];
    return plat_current_dir(buffer, sizeof buffer) == 0 ? buffer : "";
}

// Sleeps; a run that lingers on a stop signal notes the signal in a file
// "<tool>.stopped" in the working directory once the time is over, and ends
// by the signal then, unless it is to finish its work.
void standin_sleep(const standin_run& run, int sleep_ms) {
    int linger_ms = 0;
    if (!standin_control("VELK_STANDIN_LINGER", run, &linger_ms)) {
        plat_sleep_ms(sleep_ms);
        return;
    }
    constexpr int STEP_MS = 5;
    for (int slept = 0; slept < sleep_ms && plat_capture_held_stop() < 0; slept += STEP_MS) {
        plat_sleep_ms(STEP_MS);
    }
    int stop = plat_capture_held_stop();
    if (stop < 0) return;
    plat_sleep_ms(linger_ms);
    standin_write_file(run.tool + ".stopped", std::to_string(stop) + "\n");
    int finish = 0;
    if (!standin_control("VELK_STANDIN_FINISH", run, &finish)) plat_capture_end_by(stop);
}

// What the controls make of the run; its exit status.
int act(const standin_run& run) {
    int number = 0;
    if (standin_control("VELK_STANDIN_MEET", run, &number) && !standin_meet(run, number))
        return STATUS_FAILED;
    if (standin_control("VELK_STANDIN_SLEEP", run, &number)) standin_sleep(run, number);
    if (standin_control("VELK_STANDIN_TALK", run, &number)) standin_talk(run, number);
    if (standin_control("VELK_STANDIN_SIGNAL", run, &number)) std::raise(number);
    if (standin_control("VELK_STANDIN_FAIL", run, &number)) {
        std::fprintf(stderr, "%s: failing with status %d as asked\n", run.tool.c_str(), number);
        return number;
    }
    if (standin_control("VELK_STANDIN_NOWRITE", run, &number)) return STATUS_SUCCESS;
    if (run.tool == "balk" && !run.words.empty() && !standin_input_whole(run, run.words.back())) {
        return STATUS_FAILED;
    }
    return standin_write_outputs(run, *standin_find_tool(run.tool));
}

}  // namespace

int main(int argc, char** argv) {
    long long start_us = plat_monotonic_us();
    standin_run run = {};
    run.program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    run.tool = standin_tool_name(run.program);
    for (int i = 1; i < argc; ++i) run.args.push_back(argv[i]);
    run.cwd = current_dir();
    standin_read_cmdfile(&run);
    // Held from the start, so that a stop given once the log shows the run
    // is never taken by its default.
    int linger_ms = 0;
    if (standin_control("VELK_STANDIN_LINGER", run, &linger_ms)) plat_capture_hold_stops();

    argfile_set_reporter(run.tool.c_str(), nullptr);
    argfile_set_filter(standin_protect_options);
    expand_arguments(argc, argv, &run);
    standin_log(run);

    int status = act(run);
    standin_log_times(run, start_us, plat_monotonic_us());
    return status;
}
