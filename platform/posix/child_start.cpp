// Starting a child with vfork and execve.
//
// glibc's posix_spawn clones the same way (CLONE_VM|CLONE_VFORK), but it
// maps a fresh stack for every start and its child queries and resets the
// disposition of every signal, some 130 system calls before the program
// starts. Measured on the benchmarks' trivial tool (bench/spawn_bench), that
// makes a start some 15% dearer than vfork and execve, more than all the
// rest of what the driver does per tool. Here the child sets nothing of its
// signals: execve sets every handler back to its default, and this
// process's handlers may run in the child meanwhile (child_start.h).
//
// Between vfork and execve the child runs on this process's memory and
// stack: it only makes system calls, writes the one volatile flag and ends
// with _exit. What it needs (the names of the program search) is made
// before.
#include "platform/posix/child_start.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The search path glibc takes when PATH is not set.
constexpr const char* DEFAULT_SEARCH_PATH = "/bin:/usr/bin";

// The names under which a program name without a slash is tried, in order:
// the name in each directory of PATH (an empty element is the current
// directory). An empty name is found nowhere.
std::vector<std::string> search_names(const char* program) {
    std::vector<std::string> names;
    if (program[0] == '\0') return names;
    const char* path = std::getenv("PATH");
    if (path == nullptr) path = DEFAULT_SEARCH_PATH;
    for (;;) {
        const char* end = std::strchr(path, ':');
        std::string name(path,
                         end != nullptr ? static_cast<size_t>(end - path) : std::strlen(path));
        if (!name.empty()) name += '/';
        name += program;
        names.push_back(std::move(name));
        if (end == nullptr) return names;
        path = end + 1;
    }
}

// The failures after which the search goes on with the next directory, as
// posix_spawnp's does: the program is not there, or may not be run from
// there.
bool search_goes_on(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case ESTALE:
        case ENODEV:
        case ETIMEDOUT:
            return true;
        default:
            return false;
    }
}

// The child's part; it never returns.
[[noreturn]] void run_in_child(char* const* names, size_t name_count, char* const argv[],
                               const child_setup* setup, volatile int* failed) {
    // The child has a descriptor table and a working directory of its own
    // (vfork shares only the memory), so these change nothing of ours.
    bool ready = (setup->output_fd < 0 || dup2(setup->output_fd, 1) == 1) &&
                 (setup->error_fd < 0 || dup2(setup->error_fd, 2) == 2) &&
                 (setup->work_dir == nullptr || chdir(setup->work_dir) == 0);
    for (size_t i = 0; ready && i < name_count; ++i) {
        execve(names[i], argv, environ);
        if (!search_goes_on(errno)) break;
    }
    *failed = 1;
    _exit(127);
}

}  // namespace

namespace {

// Starts the child that tries the names in turn.
pid_t start_trying(char* const* names, size_t name_count, char* const argv[],
                   const child_setup* setup) {
    volatile int failed = 0;
    pid_t child = vfork();
    if (child == 0) {
        run_in_child(names, name_count, argv, setup, &failed);
    }
    if (child < 0) return -1;
    if (failed) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return child;
}

}  // namespace

pid_t child_start(const char* program, char* const argv[], const child_setup* setup) {
    // A name with a directory is the one name tried: nothing to put
    // together (velk's tools are found that way, under VELKBIN or beside
    // it).
    if (std::strchr(program, '/') != nullptr) {
        char* given[] = {const_cast<char*>(program)};
        return start_trying(given, 1, argv, setup);
    }
    std::vector<std::string> names = search_names(program);
    std::vector<char*> texts;
    for (std::string& name : names) texts.push_back(name.data());
    return start_trying(texts.data(), texts.size(), argv, setup);
}
