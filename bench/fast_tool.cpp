// The trivial tool of the build benchmarks: it does what every tool of the
// toolchain does at the least (reads its command file, given as "-f name",
// and writes the file its "-o" word names) and nothing else, so that the
// time of a build is the time of starting tools plus the control program's
// own work.
//
// Installed as balk, tursk, jorsk and wirk in the benchmark's tool directory
// and linked statically, so that no dynamic loading hides the driver's
// share. It runs on this host only and talks to the system directly.
//
// Built a second time with FAST_TOOL_RECORD as the recorder: it also keeps
// a copy of each command file in the directory VELK_BENCH_PLAN names and
// appends "tool copy" to the plan file there, so that the direct baseline
// (direct_spawn.cpp) can start the same tools with the same command files.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/exit_status.h"

namespace {

// Large enough for the command file of a link of thousands of objects.
constexpr size_t COMMAND_LIMIT = 1 << 22;
char command[COMMAND_LIMIT + 1];

// The driver names files in the Windows form.
void to_posix_name(char* name) {
    for (; *name != '\0'; ++name) {
        if (*name == '\\') *name = '/';
    }
}

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads the whole command file into command[]; its length, or -1.
long read_command_file(const char* name) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t length = 0;
    for (;;) {
        ssize_t got = read(fd, command + length, COMMAND_LIMIT - length);
        if (got < 0) {
            close(fd);
            return -1;
        }
        if (got == 0 || length + static_cast<size_t>(got) == COMMAND_LIMIT) {
            length += static_cast<size_t>(got);
            break;
        }
        length += static_cast<size_t>(got);
    }
    close(fd);
    command[length] = '\0';
    return static_cast<long>(length);
}

// Cuts command[] into NUL-terminated words in place, one pair of enclosing
// double quotes taken off, and returns the name after "-o" (the next word,
// or the rest of "-oNAME"), or null.
char* output_name(long length) {
    char* output = nullptr;
    bool next_is_output = false;
    long i = 0;
    while (i < length) {
        while (i < length && is_white(command[i])) ++i;
        if (i >= length) break;
        char* word = command + i;
        while (i < length && !is_white(command[i])) ++i;
        command[i++] = '\0';
        size_t size = std::strlen(word);
        if (size >= 2 && word[0] == '"' && word[size - 1] == '"') {
            word[size - 1] = '\0';
            ++word;
        }
        if (next_is_output) {
            output = word;
            next_is_output = false;
        } else if (std::strcmp(word, "-o") == 0) {
            next_is_output = true;
        } else if (word[0] == '-' && word[1] == 'o') {
            output = word + 2;
        }
    }
    return output;
}

#ifdef FAST_TOOL_RECORD
// The tool's own name: argv[0] after its last separator.
const char* tool_name(const char* invoked_as) {
    const char* name = invoked_as;
    for (const char* c = invoked_as; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') name = c + 1;
    }
    return name;
}

bool write_all(int fd, const char* text, size_t size) {
    return write(fd, text, size) == static_cast<ssize_t>(size);
}

// Copies the command file (still whole in command[]) into the plan
// directory and notes it in the plan.
bool record(const char* invoked_as, long length) {
    const char* dir = std::getenv("VELK_BENCH_PLAN");
    if (dir == nullptr) return false;
    char copy[4096];
    char plan[4096];
    std::snprintf(copy, sizeof copy, "%s/%ld.cmd", dir, static_cast<long>(getpid()));
    std::snprintf(plan, sizeof plan, "%s/plan", dir);
    int fd = open(copy, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = write_all(fd, command, static_cast<size_t>(length));
    ok = close(fd) == 0 && ok;
    fd = open(plan, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    char line[8192];
    int size = std::snprintf(line, sizeof line, "%s %s\n", tool_name(invoked_as), copy);
    ok = size > 0 && write_all(fd, line, static_cast<size_t>(size)) && ok;
    return close(fd) == 0 && ok;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "-f") != 0) return STATUS_FAILED;
    to_posix_name(argv[2]);
    long length = read_command_file(argv[2]);
    if (length < 0) return STATUS_FAILED;
#ifdef FAST_TOOL_RECORD
    if (!record(argv[0], length)) return STATUS_FAILED;
#endif
    char* output = output_name(length);
    if (output == nullptr) return STATUS_SUCCESS;
    to_posix_name(output);
    int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return STATUS_FAILED;
    static const char content[] = "; made by the benchmark's trivial tool\n";
    bool written =
        write(fd, content, sizeof content - 1) == static_cast<ssize_t>(sizeof content - 1);
    return close(fd) == 0 && written ? STATUS_SUCCESS : STATUS_FAILED;
}
