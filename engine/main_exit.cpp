// The one clean-up of the run and the ways out of the process.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/exit_hook.h"
#include "engine/jobserver.h"
#include "engine/message_report.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline_schedule.h"
#include "engine/shared_files.h"
#include "engine/trace.h"
#include "platform/platform.h"
#include "support/path.h"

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

// Set only by programs that must outlive an engine_exit (exit_hook.h). It
// belongs to the process, not to a run, and engine_reset leaves it.
engine_exit_hook exit_hook = nullptr;

}  // namespace

void set_engine_exit_hook(engine_exit_hook hook) {
    exit_hook = hook;
}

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
        if (eng.unregistered_temp[0] != '\0') remove_file(eng.unregistered_temp);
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
    // Compile chains under way end first, as the sequential build would.
    chains_stop(status);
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
    return status == 0 ? 1 : status;
}

void engine_check_interrupt() {
    if (plat_interrupt_pending()) engine_exit(3);
}
