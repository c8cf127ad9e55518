// Peak memory of a command: runs it with its standard output thrown away,
// waits for it with wait4 and prints its maximum resident set size in KiB.
//
//   maxrss command [argument]...
//
// Linked statically and kept tiny: the figure is a maximum, so this
// program's own few hundred KiB, which the child starts out with, never
// raise it. The figure takes in the tools a driver started and waited
// for (the kernel reports the largest of the process and its children).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: maxrss command [argument]...\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int failed = posix_spawnp(&child, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "maxrss: cannot start %s\n", argv[1]);
        return 2;
    }
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child) return 2;
    std::printf("%ld\n", usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "maxrss: %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
