// engine_main: the fixed order of a run, from the environment set-up to the
// exit status.

#include "engine/arguments.h"
#include "engine/classify.h"
#include "engine/engine.h"
#include "engine/jobserver.h"
#include "engine/messages.h"
#include "engine/pipeline.h"
#include "engine/runner.h"
#include "engine/trace.h"
#include "engine/usage.h"
#include "platform/platform.h"
#include "startup/argfile.h"
#include "startup/startup.h"
#include "support/path.h"

namespace {

// The order in which the target is asked for its program names.
const int progname_order[] = {1, 13, 2, 14, 15, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

void fetch_prognames() {
    if (hooks.cc_progname_func == nullptr) msg_fatal(MSG_CALLBACK_MISSING, "cc_progname_func");
    for (int tool_type : progname_order) eng.tool_progname[tool_type] = hooks.cc_progname_func(tool_type);
}

// A format option decides the locator output extension; without one the
// target's stays.
void settle_lc_extension() {
    switch (eng.lc_format) {
        case LC_TIOF:
            eng.ext_lc_out = eng.ext_tiof;
            break;
        case LC_IEEE:
            eng.ext_lc_out = eng.ext_ieee;
            break;
        case LC_SREC:
            eng.ext_lc_out = eng.ext_srec;
            break;
        case LC_IHEX:
            eng.ext_lc_out = eng.ext_ihex;
            break;
        default:
            break;
    }
    if (eng.ext_lc_out == nullptr) msg_fatal(MSG_UNKNOWN_ABS_TYPE);
}

// The control program's own directory, also when it was started as a bare
// name found along PATH.
void settle_home_dir(const char* invoked_as) {
    if (eng.home_dir != nullptr) return;
    const char* fallback = dstring_text(eng.tool_progname[TOOL_SELF]);
    const char* found = program_dir(invoked_as, fallback, nullptr);
    if (found == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    eng.home_dir = full_path(found);
}

// A tool beyond the first waits for a token of make's jobserver, if there
// is one; it may wait, since another of our tools is running then.
int acquire_token() {
    return jobserver_acquire(1);
}

void record_run(const runner_tool_run* run) {
    dstring* program = eng.tool_progname[run->tool_type];
    const trace_run record = {program != nullptr ? dstring_text(program) : "",
                              run->source,   run->input,  run->start_us,
                              run->end_us,   run->status, run->lane + 1};
    trace_tool_run(&record);
}

// What watches the tools the runner starts: make's jobserver for a build
// with more than one tool at once, and the timeline of -trace.
void watch_runs() {
    if (eng.jobs > 1) {
        jobserver_connect();
        runner_hooks.token_acquire = acquire_token;
        runner_hooks.token_release = jobserver_release;
    }
    runner_hooks.tool_ended = record_run;
    trace_open();
}

}  // namespace

int engine_main(int argc, char** argv) {
    // The tools started later inherit this and leave their banners out.
    if (plat_setenv("COPYRIGHT", "KORVEN") != 0) msg_fatal(MSG_OUT_OF_ENV);
    plat_interrupt_setup();

    engine_init();

    argfile_set_reporter("velk", report_argfile_error);
    startup_set_usage_if_no_args();
    if (tool_startup(&argc, &argv, print_usage) == STARTUP_DONE) engine_exit(0);
    engine_check_interrupt();

    arguments_prepare(argc, argv);
    classify_inputs();
    engine_check_interrupt();

    fetch_prognames();
    settle_lc_extension();
    settle_home_dir(argv[0]);
    watch_runs();

    engine_check_interrupt();
    int status_sum = run_phases();
    engine_check_interrupt();

    engine_cleanup();
    return engine_close_output(status_sum == 0 ? 0 : 1);
}
