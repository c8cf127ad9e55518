// The baseline of the build benchmarks: starts the tool sequence a recorded
// build ran, with the same command files, directly one after another with
// vfork, execve and waitpid (the cheapest start POSIX offers), and does
// nothing else. The control program's overhead is its build time over this
// program's.
//
//   direct_spawn <tool dir> <plan>
//
// Each line of the plan is "tool command-file" (written by the recording
// build of fast_tool.cpp); the tool is started as "<tool dir>/tool -f
// command-file". Exits 1 when a tool cannot be started or fails.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct tool_start {
    std::string program;
    std::string command_file;
};

bool read_plan(const char* tool_dir, const char* plan_name, std::vector<tool_start>* starts) {
    std::FILE* plan = std::fopen(plan_name, "r");
    if (plan == nullptr) return false;
    char tool[4096];
    char command_file[4096];
    while (std::fscanf(plan, "%4095s %4095s", tool, command_file) == 2) {
        starts->push_back({std::string(tool_dir) + "/" + tool, command_file});
    }
    std::fclose(plan);
    return !starts->empty();
}

bool run(tool_start& start) {
    char option[] = "-f";
    char* argv[] = {start.program.data(), option, start.command_file.data(), nullptr};
    pid_t child = vfork();
    if (child == 0) {
        execve(argv[0], argv, environ);
        _exit(127);
    }
    if (child < 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: direct_spawn <tool dir> <plan>\n");
        return 2;
    }
    std::vector<tool_start> starts;
    if (!read_plan(argv[1], argv[2], &starts)) {
        std::fprintf(stderr, "direct_spawn: cannot read the plan %s\n", argv[2]);
        return 2;
    }
    for (tool_start& start : starts) {
        if (!run(start)) {
            std::fprintf(stderr, "direct_spawn: %s failed\n", start.program.c_str());
            return 1;
        }
    }
    return 0;
}
