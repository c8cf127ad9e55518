// Starting one tool and waiting for it: the control program's way
// (plat_run) against the bare system calls it could be built on. The tool
// is the benchmarks' trivial tool with a small command file, so that the
// start itself is most of what is measured.
//
// posix_spawn in glibc already clones with CLONE_VM|CLONE_VFORK, but on a
// stack it maps for each start, and its child resets the disposition of
// every signal; vfork+execve does neither. fork+execve copies the page
// tables, for reference.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"

extern char** environ;

namespace {

// The tool's command file and output, in a directory made for the run.
struct tool_run {
    std::string dir;
    std::string command_file;
    char* argv[4] = {};

    tool_run() {
        dir = (std::filesystem::temp_directory_path() /
               ("velk_spawn_bench_" + std::to_string(getpid())))
                  .string();
        std::filesystem::create_directory(dir);
        command_file = dir + "/tool.cmd";
        std::FILE* out = std::fopen(command_file.c_str(), "w");
        if (out != nullptr) {
            std::fprintf(out, "-e -Ms -o %s/out.src %s/in.c\n", dir.c_str(), dir.c_str());
            std::fclose(out);
        }
        static char program[] = FAST_TOOL_PATH;
        static char option[] = "-f";
        argv[0] = program;
        argv[1] = option;
        argv[2] = command_file.data();
    }
    ~tool_run() { std::filesystem::remove_all(dir); }
    tool_run(const tool_run&) = delete;
    tool_run& operator=(const tool_run&) = delete;
};

tool_run& the_run() {
    static tool_run run;
    return run;
}

// Ends the benchmark when the tool did not run to a clean exit.
void check(benchmark::State& state, pid_t child, int status) {
    if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the tool did not run");
    }
}

void BM_posix_spawn(benchmark::State& state) {
    tool_run& run = the_run();
    for (auto _ : state) {
        pid_t child = 0;
        int status = -1;
        if (posix_spawn(&child, run.argv[0], nullptr, nullptr, run.argv, environ) == 0) {
            waitpid(child, &status, 0);
        }
        check(state, child, status);
    }
}

// vfork or fork, then execve. The call stays direct in this frame, which
// the child never leaves: vfork must not be called through a pointer.
template <bool use_vfork>
void fork_and_exec(benchmark::State& state) {
    tool_run& run = the_run();
    for (auto _ : state) {
        pid_t child = use_vfork ? vfork() : fork();
        if (child == 0) {
            execve(run.argv[0], run.argv, environ);
            _exit(127);
        }
        int status = -1;
        if (child > 0) waitpid(child, &status, 0);
        check(state, child, status);
    }
}

void BM_vfork_exec(benchmark::State& state) {
    fork_and_exec<true>(state);
}
void BM_fork_exec(benchmark::State& state) {
    fork_and_exec<false>(state);
}

void BM_plat_run(benchmark::State& state) {
    tool_run& run = the_run();
    for (auto _ : state) {
        plat_run_result result;
        plat_run(run.argv[0], run.argv, &result);
        if (!result.started || result.exit_code != 0) state.SkipWithError("the tool did not run");
    }
}

}  // namespace

BENCHMARK(BM_posix_spawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_vfork_exec)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fork_exec)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_plat_run)->Unit(benchmark::kMicrosecond);
