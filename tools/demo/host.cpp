// Finding and running the host's programs. The search along PATH is done
// here rather than left to the system, so that a missing host tool gets a
// message that names it, and so that a program whose output goes into a file
// can be started with its full name.
#include <csignal>
#include <cstdio>

#include "engine/exit_status.h"
#include "platform/capture.h"
#include "platform/platform.h"
#include "tools/demo/demo.h"

namespace {

// How often a run looks for a stop signal to pass on to its host program.
constexpr int STOP_POLL_MS = 2;

// A word of a shown command, in double quotes when it holds a blank.
std::string shown_word(const std::string& word) {
    return word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
}

void show_command(const demo_run& run, const std::vector<std::string>& command,
                  const std::string& output_file) {
    const char* verbose = plat_getenv("VELK_DEMO_VERBOSE");
    if (verbose == nullptr || *verbose == '\0') return;
    // Appended piece by piece: gcc 12 at -O3 warns falsely about the
    // temporaries of "literal" + string.
    std::string line = "  ";
    line += run.tool;
    line += " ->";
    for (const std::string& word : command) {
        line += ' ';
        line += shown_word(word);
    }
    if (!output_file.empty()) {
        line += " > ";
        line += shown_word(output_file);
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

std::string demo_find_program(const std::string& name) {
    const char* path = plat_getenv("PATH");
    if (path == nullptr) return "";
    std::string file_name = name + plat_exe_suffix();
    const char separator = plat_path_list_separator();
    std::string list = path;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = list.find(separator, start);
        std::string directory = list.substr(start, end == std::string::npos ? end : end - start);
        // An empty element stands for the current directory.
        std::string candidate =
            directory.empty() ? file_name : directory + plat_dir_separator() + file_name;
        if (plat_file_status(candidate.c_str()) == PLAT_REGULAR) return candidate;
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

int demo_host_run(const demo_run& run, const std::vector<std::string>& command,
                  const std::string& output_file) {
    std::string program = demo_find_program(command[0]);
    if (program.empty()) {
        return demo_fail(run, "cannot find the host program " + command[0] +
                                  " on PATH; the demonstration tools need gcc, g++ and binutils");
    }
    show_command(run, command, output_file);

    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    plat_capture_request request = {};
    request.program = program.c_str();
    request.argv = argv.data();
    request.output = output_file.empty() ? nullptr : output_file.c_str();
    std::fflush(stdout);
    std::fflush(stderr);
    // Stopped already: no host program starts. The tool ends by the stop
    // once it has cleaned up (main.cpp).
    if (plat_capture_held_stop() >= 0) return STATUS_INTERRUPTED;
    plat_capture* child = plat_capture_start(&request);
    if (child == nullptr) {
        return demo_fail(run,
                         "cannot start " + program +
                             (output_file.empty() ? "" : " with its output into " + output_file));
    }
    plat_capture_status status = {};
    bool passed_on = false;
    while (!plat_capture_poll(child, &status)) {
        if (!passed_on && plat_capture_held_stop() >= 0) {
            plat_capture_signal(child, plat_capture_held_stop());
            passed_on = true;
        }
        plat_sleep_ms(STOP_POLL_MS);
    }
    plat_capture_wait(child, &status);

    if (passed_on || status.signal == SIGINT) return STATUS_INTERRUPTED;
    if (status.signal != 0) {
        return demo_fail(run, command[0] + " ended by signal " + std::to_string(status.signal));
    }
    if (status.exit_code == STATUS_INTERRUPTED || status.exit_code == STATUS_NOT_STARTED) {
        return STATUS_FAILED;
    }
    return status.exit_code;
}

int demo_host_output(const demo_run& run, const std::vector<std::string>& command,
                     std::string* output) {
    std::string scratch = demo_temp_name(".txt");
    if (scratch.empty()) return demo_fail(run, "cannot name a scratch file");
    int status = demo_host_run(run, command, scratch);
    if (status == STATUS_SUCCESS && !demo_read_file(scratch, output)) {
        status = demo_fail(run, "cannot read " + scratch);
    }
    demo_delete_file(scratch);
    return status;
}
