// Running a program in the sandbox with the run's environment and capturing
// its streams, its status and the stand-ins' log.
#include <cstdio>

#include "platform/capture.h"
#include "platform/platform.h"
#include "tests/e2e/harness.h"
#include "velk_tool_names.h"

namespace {

constexpr int POLL_MS = 5;
constexpr int INTERRUPT_WAIT_MS = 60000;
const char* const tool_names[] = {VELK_TOOL_NAME_LIST};

// Unset for every run, so that the test program's own environment cannot
// steer the control program or the stand-ins.
const char* const unset_by_default[] = {
    "VELKOPT",
    "COPYRIGHT",
    "VELK_STANDIN_FAIL",
    "VELK_STANDIN_SLEEP",
    "VELK_STANDIN_SIGNAL",
    "VELK_STANDIN_NOWRITE",
    "VELK_STANDIN_LINGER",
    "VELK_STANDIN_FINISH",
    "VELK_STANDIN_INSTOBJ",
    "VELK_STANDIN_TALK",
    "VELK_STANDIN_MEET",
    "VELK_STANDIN_MEET_DIR",
    "VELK_STANDIN_TIMES",
    "VELK_STANDIN_WHOLE",
    // A build under make -j would otherwise share make's jobserver.
    "MAKEFLAGS",
};

struct saved_variable {
    std::string name;
    bool was_set;
    std::string value;
};

// Applies the change, remembering the variable's value before the first one.
void change_env(std::vector<saved_variable>* saved, const e2e_env_change& change) {
    bool known = false;
    for (const saved_variable& each : *saved) known = known || each.name == change.name;
    if (!known) {
        const char* value = plat_getenv(change.name.c_str());
        saved->push_back({change.name, value != nullptr, value != nullptr ? value : ""});
    }
    if (change.unset) {
        plat_unsetenv(change.name.c_str());
    } else {
        plat_setenv(change.name.c_str(), change.value.c_str());
    }
}

void restore_env(const std::vector<saved_variable>& saved) {
    for (const saved_variable& each : saved) {
        if (each.was_set) {
            plat_setenv(each.name.c_str(), each.value.c_str());
        } else {
            plat_unsetenv(each.name.c_str());
        }
    }
}

std::vector<saved_variable> apply_run_env(const e2e_sandbox& box, const std::string& log_file,
                                          const e2e_request& request) {
    std::vector<saved_variable> saved;
    change_env(&saved, e2e_set("VELKBIN", e2e_toolbin()));
    change_env(&saved, e2e_set("VELK_STANDIN_LOG", log_file));
    change_env(&saved, e2e_set("TMPDIR", box.tmp_dir));
    for (const char* name : unset_by_default) change_env(&saved, e2e_unset(name));
    for (const e2e_env_change& change : request.env) change_env(&saved, change);
    return saved;
}

// Waits until the tool's record for the given time of starting appears in
// the log (a stand-in logs before it does anything else) and interrupts the
// child; false when the child ends or the tool does not start in time.
bool interrupt_when_started(const e2e_sandbox& box, const std::string& log_file,
                            plat_capture* child, const std::string& tool, int run,
                            int stop_signal) {
    std::string mark = "record\ntool " + tool + "\n";
    for (int waited = 0; waited < INTERRUPT_WAIT_MS; waited += POLL_MS) {
        plat_capture_status status;
        if (plat_capture_poll(child, &status)) return false;
        std::string log = e2e_read_file(box, log_file);
        int seen = 0;
        for (std::size_t at = log.find(mark); at != std::string::npos;
             at = log.find(mark, at + 1)) {
            ++seen;
        }
        if (seen >= run) {
            if (stop_signal < 0) {
                plat_capture_interrupt(child);
            } else {
                plat_capture_signal(child, stop_signal);
            }
            return true;
        }
        plat_sleep_ms(POLL_MS);
    }
    return false;
}

// Waits until standard output shows the text, interrupts the child and
// closes its held input a little later, as when a user's interrupt also
// ends the program writing into the pipe; false when the child ends or the
// text does not come in time.
bool interrupt_when_shown(const e2e_sandbox& box, const std::string& output_file,
                          plat_capture* child, const std::string& text, int close_delay_ms) {
    for (int waited = 0; waited < INTERRUPT_WAIT_MS; waited += POLL_MS) {
        plat_capture_status status;
        if (plat_capture_poll(child, &status)) return false;
        if (e2e_read_file(box, output_file).find(text) != std::string::npos) {
            plat_capture_interrupt(child);
            if (close_delay_ms > 0) plat_sleep_ms(close_delay_ms);
            plat_capture_close_input(child);
            return true;
        }
        plat_sleep_ms(POLL_MS);
    }
    return false;
}

}  // namespace

std::string e2e_velk_binary() {
    return VELK_BINARY;
}

std::string e2e_toolbin() {
    return VELK_TOOLBIN;
}

std::string e2e_tool_file(const std::string& tool) {
    return e2e_toolbin() + "/" + tool + plat_exe_suffix();
}

void e2e_install_tools(const std::string& directory, const std::string& program) {
    std::string from = program.empty() ? e2e_tool_file(tool_names[0]) : program;
    for (const char* tool : tool_names) {
        std::string copy = directory + "/" + tool + plat_exe_suffix();
        EXPECT_EQ(plat_copy_file(from.c_str(), copy.c_str()), 0) << "cannot copy to " << copy;
    }
}

struct e2e_running {
    e2e_sandbox box;
    plat_capture* child;
    std::string output_file;
    std::string error_file;
    std::string log_file;
    std::string interrupt_after;
    int interrupt_run;
    int stop_signal;
    std::string interrupt_after_output;
    int input_close_delay_ms;
    bool output_captured;
};

e2e_running* e2e_start(const e2e_sandbox& box, const e2e_request& request) {
    std::string program = request.program.empty() ? e2e_velk_binary() : request.program;
    std::vector<std::string> texts = {request.argv0.empty() ? program : request.argv0};
    texts.insert(texts.end(), request.args.begin(), request.args.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    // Runs that overlap need streams of their own.
    static int runs_started = 0;
    std::string tag = std::to_string(++runs_started);
    std::string input_file = box.root + "/stdin-" + tag + ".txt";
    auto run = new e2e_running{box,
                               nullptr,
                               box.root + "/stdout-" + tag + ".txt",
                               box.root + "/stderr-" + tag + ".txt",
                               request.log_file.empty() ? box.log_file : request.log_file,
                               request.interrupt_after,
                               request.interrupt_run,
                               request.stop_signal,
                               request.interrupt_after_output,
                               request.input_close_delay_ms,
                               request.output_file.empty()};
    if (!run->output_captured) run->output_file = request.output_file;
    if (!request.input.empty()) e2e_write_file(box, input_file, request.input);
    plat_delete_file(run->log_file.c_str());

    plat_capture_request child_request = {program.c_str(),
                                          argv.data(),
                                          request.input.empty() ? nullptr : input_file.c_str(),
                                          run->output_file.c_str(),
                                          run->error_file.c_str(),
                                          box.work_dir.c_str(),
                                          request.hold_input ? 1 : 0};
    // The child takes its environment at the start; ours is restored at once.
    std::vector<saved_variable> saved = apply_run_env(box, run->log_file, request);
    run->child = plat_capture_start(&child_request);
    restore_env(saved);
    if (run->child == nullptr) {
        delete run;
        return nullptr;
    }
    return run;
}

e2e_result e2e_finish(e2e_running* run) {
    e2e_result result = {};
    result.started = true;
    if (!run->interrupt_after.empty()) {
        result.interrupted =
            interrupt_when_started(run->box, run->log_file, run->child, run->interrupt_after,
                                   run->interrupt_run, run->stop_signal);
    }
    if (!run->interrupt_after_output.empty()) {
        result.interrupted =
            interrupt_when_shown(run->box, run->output_file, run->child,
                                 run->interrupt_after_output, run->input_close_delay_ms);
    }
    plat_capture_status status;
    plat_capture_wait(run->child, &status);
    result.exit_code = status.exit_code;
    result.signal = status.signal;
    // An output file of the request's own (/dev/full reads without end) is
    // not read.
    if (run->output_captured) result.out = e2e_read_text(run->box, run->output_file);
    result.err = e2e_read_text(run->box, run->error_file);
    result.records = e2e_parse_log(e2e_read_file(run->box, run->log_file));
    delete run;
    return result;
}

e2e_result e2e_run(const e2e_sandbox& box, const e2e_request& request) {
    e2e_running* run = e2e_start(box, request);
    if (run == nullptr) return e2e_result{};
    return e2e_finish(run);
}

e2e_result e2e_velk(const e2e_sandbox& box, const std::vector<std::string>& args) {
    e2e_request request;
    request.args = args;
    return e2e_run(box, request);
}

std::vector<std::string> e2e_tool_sequence(const e2e_result& result) {
    std::vector<std::string> tools;
    for (const e2e_record& record : result.records) tools.push_back(record.tool);
    return tools;
}
