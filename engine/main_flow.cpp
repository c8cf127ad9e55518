// The main flow of a run: engine_init, the fixed order of the phases from the
// environment set-up to the exit status, and the close of standard output.
#include "engine/main_flow.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "engine/arguments.h"
#include "engine/classify.h"
#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/exit_status.h"
#include "engine/jobserver.h"
#include "engine/locator_formats.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/options.h"
#include "engine/pipeline.h"
#include "engine/pipeline_schedule.h"
#include "engine/runner.h"
#include "engine/shared_files.h"
#include "engine/trace.h"
#include "engine/usage.h"
#include "platform/platform.h"
#include "startup/argfile.h"
#include "startup/startup.h"
#include "support/mmi.h"
#include "support/path.h"
#include "support/textfile.h"

// ---- initialisation: memory manager, option search list, lists, extension defaults

namespace {

// The engine's pools: units of 80 bytes (strings and list headers) and of
// 8 bytes.
const mmi_pool_def pool_table[] = {
    {80, 100, 50},
    {8, 50, 50},
};

const char* const default_cxx_src[] = {".cc", ".cpp", ".cxx", nullptr};
const char* const default_c_src[] = {".c", ".i", nullptr};
const char* const default_pcp_src[] = {".pcp", nullptr};
const char* const default_asm_src[] = {".asm", ".src", ".s", nullptr};
const char* const default_obj_in[] = {".obj", ".o", nullptr};
const char* const default_lib_in[] = {".lib", ".a", nullptr};
const char* const default_abs_in[] = {".out", nullptr};

// A list a target registered stays; the others take the engine's default.
void default_extension(const char* const*& setting, const char* const* fallback) {
    if (setting == nullptr) setting = fallback;
}

// The parts of the modules above the ways out that every way out takes.
const exit_step_table exit_steps = {
    remove_unregistered_temp, chains_stop,         runner_stop,
    jobserver_disconnect,     trace_close,         remove_run_files,
    inst_dir_leave,           engine_close_output,
};

}  // namespace

void engine_init() {
    set_exit_steps(exit_steps);
    mmi_set_handler(engine_out_of_memory);
    std::set_new_handler(engine_out_of_new);
    mmi_init(static_cast<int16_t>(sizeof pool_table / sizeof pool_table[0]), pool_table);
    file_set_reporter(engine_file_error);

    build_option_list();
    if (eng.inst_dir == nullptr) eng.inst_dir = dstring_new("Template.dir");
    engine_create_lists();

    if (hooks.cc_lib_name_func == nullptr) msg_fatal(MSG_CALLBACK_MISSING, "cc_lib_name_func");

    default_extension(eng.ext_cxx_src, default_cxx_src);
    default_extension(eng.ext_c_src, default_c_src);
    default_extension(eng.ext_pcp_src, default_pcp_src);
    default_extension(eng.ext_asm_src, default_asm_src);
    default_extension(eng.ext_obj_in, default_obj_in);
    default_extension(eng.ext_lib_in, default_lib_in);
    default_extension(eng.ext_abs_in, default_abs_in);

    if (hooks.cc_init_func != nullptr) hooks.cc_init_func();
}

// ---- the run ---------------------------------------------------------------------

namespace {

// The order in which the target is asked for its program names: every type
// from 1 to 15, those without a name of their own too (engine.h).
const int progname_order[] = {
    TOOL_ASM,  13, TOOL_CC,    14,           15,        TOOL_CXX,  4,  TOOL_LC,
    TOOL_LINK, 7,  TOOL_MUNCH, TOOL_PRELINK, TOOL_DUMP, TOOL_SELF, 12,
};

void fetch_prognames() {
    if (hooks.cc_progname_func == nullptr) msg_fatal(MSG_CALLBACK_MISSING, "cc_progname_func");
    for (int tool_type : progname_order)
        eng.tool_progname[tool_type] = hooks.cc_progname_func(tool_type);
}

// A format option decides the locator output extension; without one the
// target's stays.
void settle_lc_extension() {
    if (const locator_format* format = locator_format_chosen(eng.lc_format)) {
        eng.ext_lc_out = eng.*format->extension;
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
                              run->source,
                              run->input,
                              run->start_us,
                              run->end_us,
                              run->status,
                              run->lane + 1};
    trace_tool_run(&record);
}

// What watches the tools the runner starts: make's jobserver for a build
// with more than one tool at once, and the timeline of -trace (whose file
// run_phases opens).
void watch_runs() {
    if (eng.jobs > 1) {
        jobserver_connect();
        eng.runner.hooks.token_acquire = acquire_token;
        eng.runner.hooks.token_release = jobserver_release;
    }
    eng.runner.hooks.tool_ended = record_run;
    eng.runner.hooks.slots_lowered = trace_slots_lowered;
}

}  // namespace

int engine_main(int argc, char** argv) {
    // Before any file is opened: none may take the place of a closed
    // standard stream.
    plat_hold_standard_streams();
    // The tools started later inherit this and leave their banners out.
    if (plat_setenv("COPYRIGHT", "KORVEN") != 0) msg_fatal(MSG_OUT_OF_ENV);
    plat_interrupt_setup();

    engine_init();

    argfile_set_reporter("velk", report_argfile_error);
    argfile_set_response_files(1);
    startup_set_usage_if_no_args();
    char** const given = argv;
    if (tool_startup(&argc, &argv, print_usage) == STARTUP_DONE) engine_exit(STATUS_SUCCESS);
    engine_check_interrupt();

    arguments_prepare(argc, argv);
    // A vector the start-up expanded is new, and the run's to release.
    eng.arguments.owns_vector = argv != given;
    classify_inputs();
    engine_check_interrupt();

    fetch_prognames();
    settle_lc_extension();
    settle_home_dir(argv[0]);
    watch_runs();

    engine_check_interrupt();
    int status_sum = run_phases();
    engine_check_interrupt();

    engine_cleanup_for_exit();
    return engine_close_output(status_sum == STATUS_SUCCESS ? STATUS_SUCCESS : STATUS_FAILED);
}

// ---- the end of the process ------------------------------------------------------

int engine_close_output(int status) {
    bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    // A program started with its standard output closed has nothing to
    // close: that is no loss while nothing was written.
    if (std::fclose(stdout) != 0 && errno != EBADF) lost = true;
    if (!lost) return status;
    msg_report('E', MSG_WRITE_ERROR);
    return status == STATUS_SUCCESS ? STATUS_FAILED : status;
}
