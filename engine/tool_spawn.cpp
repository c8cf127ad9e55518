// The status of a tool run: what the way it ended means to the control
// program.
//
// The vector goes to the child unchanged; where the system joins it into one
// command line (Windows), forming and quoting that line is the platform
// layer's part.
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/tool.h"
#include "engine/tool_internal.h"
#include "support/mmi.h"
#include "support/path.h"

namespace {

// The statuses a child reports when it was interrupted; 256 can only be
// seen where exit codes are wider than 8 bits.
bool means_interrupt(int raw) {
    return raw == 3 || raw == 256;
}

void release_job(tool_job* job) {
    std::free(job->beside);
    tool_argv_free(job->argv, job->command);
    strlist_destroy(job->command, strlist_release_dstring);
    dstring_free(job->program);
    mmi_free(job, sizeof(tool_job));
}

// Puts the given program name back after a retry beside the control
// program.
void restore_name(tool_job* job) {
    if (job->beside == nullptr) return;
    char** start = const_cast<char**>(job->run.argv);
    start[0] = dstring_text(static_cast<dstring*>(strlist_get(job->command, 0)));
    std::free(job->beside);
    job->beside = nullptr;
}

void release_name(dstring*& name) {
    dstring_free(name);
    name = nullptr;
}

}  // namespace

void tool_abandon(tool_job* job) {
    // The clean-up deletes the file by the name on eng.running_cmdfiles and
    // releases that name.
    job->cmdfile_anchored = nullptr;
    release_name(job->cmdfile);
    release_name(job->option);
    release_name(job->argument);
    release_job(job);
}

int tool_complete(tool_job** held, int raw_status) {
    tool_job* job = *held;
    int status = 0;
    if (!job->dry) {
        // An interrupt ends the control program here.
        if (means_interrupt(raw_status)) engine_exit(3);
        status = raw_status & 0xff;
        char** start = const_cast<char**>(job->run.argv);
        // A bare name the system's search did not find may still lie beside
        // the control program.
        if (status == 255 && job->beside == nullptr && std::strpbrk(start[0], "\\/:") == nullptr) {
            job->beside = program_dir(nullptr, nullptr, start[0]);
            if (job->beside == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
            start[0] = job->beside;
            return TOOL_START_AGAIN;
        }
        restore_name(job);
        if (status == 255) msg_fatal(MSG_CANNOT_EXECUTE, start[0]);
        tool_remove_cmdfile(job);
    }
    dstring* input = job->input;
    dstring* output = job->output;
    int tool_type = job->tool_type;
    int per_file = job->per_file;
    *held = nullptr;
    release_job(job);
    if (hooks.cc_tool_done_func != nullptr) hooks.cc_tool_done_func(tool_type, input, output, per_file);
    engine_check_interrupt();
    return status;
}
