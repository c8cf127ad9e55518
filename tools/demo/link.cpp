// The linker of the demonstration toolchain: the host's ld.
//
// With "-r" (the first link of a C++ build) ld makes a relocatable file,
// which the dump tool reads and the final link takes again. Otherwise ld
// makes a static host executable with the entry point main, without any of
// the host's libraries or start-up files: the program is located, not run,
// so nothing has to start it, and wirk turns it into the absolute file.
//
// Taken from the words: "-o" joined to the output, the objects, libraries
// and linked files (the words that are not options), -L<dir>, -u<symbol>,
// and the -l words of libraries of the user's own. Left out: -e, -w0, -L
// alone, the words of -Wlk, and the target's standard libraries (-lcs, -lms,
// -lfps, -lrts, -lcps and their variants), which the host does not have;
// nothing of them is needed, because the demonstration code is freestanding.
#include "engine/exit_status.h"
#include "tools/demo/demo.h"

namespace {

// "-l" followed by a base name of the target's libraries, the memory model
// ("s" or "l") and, where the library has one, its variant letter.
bool is_target_library(const std::string& word) {
    struct library {
        const char* base;
        char variant;  // 0: none
    };
    static const library libraries[] = {
        {"cp", 'x'}, {"fp", 't'}, {"rt", 0}, {"c", 's'}, {"m", 's'}};
    for (const library& each : libraries) {
        std::string start = std::string("-l") + each.base;
        if (!demo_starts_with(word, start.c_str())) continue;
        std::string rest = word.substr(start.size());
        bool model = !rest.empty() && (rest[0] == 's' || rest[0] == 'l');
        if (model && (rest.size() == 1 || (rest.size() == 2 && rest[1] == each.variant))) {
            return true;
        }
    }
    return false;
}

}  // namespace

int demo_jorsk(const demo_run& run) {
    std::string output;
    if (int status = demo_need_glued_output(run, &output); status != STATUS_SUCCESS) return status;

    bool relocatable = demo_has_word(run, "-r");
    std::vector<std::string> command = {"ld"};
    if (relocatable) {
        command.push_back("-r");
    } else {
        command.insert(command.end(), {"-static", "-e", "main"});
    }
    std::size_t inputs = 0;
    for (const std::string& word : run.words) {
        if (word.empty()) continue;
        if (word[0] != '-') {
            command.push_back(demo_host_name(word));
            ++inputs;
        } else if (word.size() > 2 && demo_starts_with(word, "-L")) {
            command.push_back("-L" + demo_host_name(word.substr(2)));
        } else if (word.size() > 2 && demo_starts_with(word, "-u")) {
            command.insert(command.end(), {"-u", word.substr(2)});
        } else if (word.size() > 2 && demo_starts_with(word, "-l") && !is_target_library(word)) {
            command.push_back(word);
        }
    }
    if (inputs == 0) return demo_fail(run, "no objects to link");
    command.insert(command.end(), {"-o", demo_host_name(output)});
    return demo_host_run(run, command);
}
