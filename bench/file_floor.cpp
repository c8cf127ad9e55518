// The file work a sequential build of C sources asks of velk, alone, as a
// floor for velk's own cost in bench/own_cost.sh: whatever else velk does,
// it creates, writes and deletes these files between and beside the tools.
// Per source, in the order of the build:
//   the assembly temporary reserved (created exclusively, closed);
//   the C compiler's command file created exclusively, written in one
//   piece, closed;
//   the tool writing the assembly file (truncated, written, closed: the
//   tool's work, not timed);
//   the compiler's command file deleted; the assembler's created, written,
//   closed, and deleted; the assembly temporary deleted.
// Then the link's and the locator's command files (one word per object for
// the link). Only velk's part is timed; what a file costs depends on the
// file system of the directory given (the build's temporary directory).
// Its processor time is the floor on one processor: a deletion that waits
// for the disk can wait while a tool runs, but no work of the processor can
// be done beside a tool on the same one.
//
//   file_floor <directory> <sources> <rounds> [unreserved]
//
// Prints the medians over the rounds of velk's part, in milliseconds: the
// time that passed, and the processor time. With "unreserved" the assembly
// temporary is not created before the tool writes it, so the tool creates
// it: the difference is what reserving the name costs where the file system
// writes a file out when it was truncated and rewritten (ext4's usual
// mount), and the deletion then waits for the disk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double now_ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Timed pieces of work add up here, in time passed and in processor time.
struct stopwatch {
    double wall = 0;
    double cpu = 0;
    double wall_started = 0;
    double cpu_started = 0;
    void start() {
        wall_started = now_ms(CLOCK_MONOTONIC);
        cpu_started = now_ms(CLOCK_PROCESS_CPUTIME_ID);
    }
    void stop() {
        cpu += now_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu_started;
        wall += now_ms(CLOCK_MONOTONIC) - wall_started;
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool create_exclusively(const std::string& name, const std::string& text) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool written =
        text.empty() || write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && written;
}

// What the trivial tool does to its output.
bool tool_writes(const std::string& name) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    static const char content[] = "; made by the benchmark's trivial tool\n";
    bool written =
        write(fd, content, sizeof content - 1) == static_cast<ssize_t>(sizeof content - 1);
    return close(fd) == 0 && written;
}

bool deleted(const std::string& name) {
    return unlink(name.c_str()) == 0;
}

// One build's file work; false when a file operation failed.
bool one_build(const std::string& dir, int sources, int round, bool reserved, stopwatch* velk) {
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) about
    // chains of operator+.
    std::string stem = dir;
    stem.append("/ff").append(std::to_string(getpid())).append("r");
    stem.append(std::to_string(round)).append("_");
    std::string words = "-e\n-Ms\n-o\n";
    words.append(dir).append("/cc0000000.src\nsrc/s1.c\n");
    std::string link_words = "-e ";
    int serial = 0;
    auto next = [&](const char* extension) {
        std::string name = stem;
        return name.append(std::to_string(serial++)).append(extension);
    };
    bool ok = true;
    for (int i = 1; i <= sources; ++i) {
        std::string assembly = next(".src");
        std::string compiler_cmd = next(".cmd");
        velk->start();
        if (reserved) ok = create_exclusively(assembly, "") && ok;
        ok = create_exclusively(compiler_cmd, words) && ok;
        velk->stop();
        ok = tool_writes(assembly) && ok;
        std::string assembler_cmd = next(".cmd");
        velk->start();
        ok = deleted(compiler_cmd) && ok;
        ok = create_exclusively(assembler_cmd, words) && ok;
        ok = deleted(assembler_cmd) && ok;
        ok = deleted(assembly) && ok;
        velk->stop();
        link_words.append("s").append(std::to_string(i)).append(".obj ");
    }
    for (const std::string* text : {&link_words, &words}) {
        std::string cmd = next(".cmd");
        velk->start();
        ok = create_exclusively(cmd, *text) && ok;
        ok = deleted(cmd) && ok;
        velk->stop();
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    bool reserved = argc == 4;
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "unreserved")) {
        std::fprintf(stderr, "usage: file_floor <directory> <sources> <rounds> [unreserved]\n");
        return 2;
    }
    std::string dir = argv[1];
    int sources = std::atoi(argv[2]);
    int rounds = std::atoi(argv[3]);
    if (sources < 1 || rounds < 1) return 2;
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int round = 0; round < rounds; ++round) {
        stopwatch velk;
        if (!one_build(dir, sources, round, reserved, &velk)) {
            std::fprintf(stderr, "file_floor: a file operation failed in %s\n", dir.c_str());
            return 1;
        }
        walls.push_back(velk.wall);
        cpus.push_back(velk.cpu);
    }
    std::printf("%.3f %.3f\n", median(walls), median(cpus));
    return 0;
}
