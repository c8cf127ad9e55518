// The main flow of a run: engine_init, the fixed order of the phases from the
// environment set-up to the exit status, and the one clean-up with the ways
// out of the process.
#include "engine/main_flow.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/arguments.h"
#include "engine/classify.h"
#include "engine/engine.h"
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

}  // namespace

void engine_init() {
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
    TOOL_ASM, 13, TOOL_CC,    14,           15,        TOOL_CXX,  4,  TOOL_LC,
    TOOL_LINK, 7, TOOL_MUNCH, TOOL_PRELINK, TOOL_DUMP, TOOL_SELF, 12,
};

void fetch_prognames() {
    if (hooks.cc_progname_func == nullptr) msg_fatal(MSG_CALLBACK_MISSING, "cc_progname_func");
    for (int tool_type : progname_order) eng.tool_progname[tool_type] = hooks.cc_progname_func(tool_type);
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
                              run->source,   run->input,  run->start_us,
                              run->end_us,   run->status, run->lane + 1};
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

    engine_cleanup();
    return engine_close_output(status_sum == 0 ? STATUS_SUCCESS : STATUS_FAILED);
}

// ---- the one clean-up of the run and the ways out of the process ------------------

namespace {

void remove_names(const strlist* names) {
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        if (char* name = dstring_text(static_cast<dstring*>(strlist_get(names, i))))
            remove_file(name);
    }
}

// The lists of the compile chains cut short, which the clean-up takes over.
void release_chain_lists() {
    for (uint32_t i = 0; i < strlist_count(eng.active_chains); ++i) {
        strlist_destroy(static_cast<strlist*>(strlist_get(eng.active_chains, i)),
                        strlist_release_dstring);
    }
}

// Set only by programs that must outlive an engine_exit (main_flow.h). It
// belongs to the process, not to a run, and engine_reset leaves it.
engine_exit_hook exit_hook = nullptr;

}  // namespace

void set_engine_exit_hook(engine_exit_hook hook) {
    exit_hook = hook;
}

namespace {

// The note of a temporary file made but not yet registered (names.h) holds
// one name at a time: the file goes while its name is noted.
void remove_unregistered_temp() {
    if (eng.unregistered_temp[0] != '\0') remove_file(eng.unregistered_temp);
    temp_registered();
}

}  // namespace

bool engine_cleanup_started() {
    return eng.cleanup_started;
}

void engine_cleanup() {
    if (eng.cleanup_started) return;
    eng.cleanup_started = true;
    // Every tool has ended by now: the tokens go back to make, and the
    // timeline is complete.
    jobserver_disconnect();
    trace_close();

    if (!eng.dry_run) {
        // What a run cut short leaves behind: the command file of the tool
        // that was running and the intermediate files of the compile chains
        // under way. Their holders never get control back to delete them.
        remove_names(eng.running_cmdfiles);
        remove_unregistered_temp();
        for (uint32_t i = 0; i < strlist_count(eng.active_chains); ++i) {
            remove_names(static_cast<const strlist*>(strlist_get(eng.active_chains, i)));
        }
        remove_names(eng.temp_files);
    } else if (eng.tmp_ti_file != nullptr) {
        // The header copy is the one file a dry run writes under a temporary
        // name; still registered, it was cut short by an error.
        release_temp(eng.tmp_ti_file);
    }
    inst_dir_leave();

    release_chain_lists();
    engine_reset();
    // The record is at its start again, but the clean-up stays done: a later
    // engine_exit (an error after the end of the build) must not run it again.
    eng.cleanup_started = true;
}

void engine_exit(int status) {
    // The step that failed may have made a file it had no time to register;
    // the compile chains that still finish below make files of their own.
    remove_unregistered_temp();
    // Compile chains under way end first, as the sequential build would.
    chains_stop(status);
    // A tool of the sequential build, or one that a failure left behind.
    runner_stop();
    engine_cleanup();
    std::fflush(stdout);
    std::fflush(stderr);
    if (exit_hook != nullptr) exit_hook(status);
    // Stopped by a signal such as SIGTERM, the program ends by it, so that a
    // build system sees why; the interrupt ends with the status given, and
    // output it cut short is no failure of its own.
    if (plat_interrupt_pending()) {
        plat_end_by_stop_signal();
    } else {
        status = engine_close_output(status);
    }
    // No signal handler ever comes here (stop signals are only recorded and
    // acted on at safe points), so the ordinary exit is safe: it flushes and
    // closes every stream still open and runs the exit handlers.
    std::exit(status);
}

int engine_close_output(int status) {
    bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    // A program started with its standard output closed has nothing to
    // close: that is no loss while nothing was written.
    if (std::fclose(stdout) != 0 && errno != EBADF) lost = true;
    if (!lost) return status;
    msg_report('E', MSG_WRITE_ERROR);
    return status == STATUS_SUCCESS ? STATUS_FAILED : status;
}

void engine_check_interrupt() {
    if (plat_interrupt_pending()) engine_exit(STATUS_INTERRUPTED);
}
