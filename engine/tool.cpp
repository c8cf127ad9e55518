// run_tool: one run of one tool, from its program path to its status.
#include "engine/tool.h"

#include "engine/engine.h"
#include "engine/output_order.h"
#include "engine/pipeline_workdir.h"
#include "engine/tool_internal.h"
#include "support/mmi.h"

tool_job* tool_prepare(int tool_type, const strlist* options, dstring* input, dstring* output,
                       dstring* aux, int per_file) {
    auto* job = static_cast<tool_job*>(mmi_alloc(sizeof(tool_job)));
    *job = tool_job{};
    job->dry = eng.dry_run != 0;
    job->tool_type = tool_type;
    job->input = input;
    job->output = output;
    job->per_file = per_file;
    job->program = tool_path(tool_type);
    // Room for the options and the few words around them from the start:
    // a vector of thousands of options is not grown ten times over.
    job->command = strlist_new(strlist_count(options) + 10);
    if (hooks.cc_cmdline_func != nullptr) {
        hooks.cc_cmdline_func(job->command, tool_type, dstring_text(job->program), options, input,
                              output, aux);
    } else {
        tool_build_command(job->command, tool_type, dstring_text(job->program), options, input,
                           output, aux);
    }
    job->argv = tool_argv(job->command);

    // With several sources, the first tool of each source's chain names it.
    if (per_file && eng.source_total > 1 && input != nullptr) {
        output_text(stdout, dstring_text(input));
        output_text(stdout, ":\n");
    }
    if (eng.verbose) tool_echo(job->command);
    if (!job->dry) tool_write_cmdfile(job);

    job->run.tool_type = tool_type;
    job->run.input = input != nullptr ? dstring_text(input) : nullptr;
    job->run.output = output_selected();
    job->run.work_dir = workdir_selected();
    return job;
}

runner_job* tool_runner_job(tool_job* job) { return job->dry ? nullptr : &job->run; }

int run_tool(int tool_type, const strlist* options, dstring* input, dstring* output, dstring* aux,
             int per_file) {
    tool_job* job = tool_prepare(tool_type, options, input, output, aux, per_file);
    for (;;) {
        int raw = 0;
        if (runner_job* run = tool_runner_job(job)) {
            // A stop that came before (a reader of -v's echo that went away
            // gives SIGPIPE right here) starts no tool.
            engine_check_interrupt();
            raw = -1;
            // Nothing else runs here: the one slot is free.
            runner_reserve();
            if (runner_start(run)) runner_wait(&raw);
        }
        int status = tool_complete(&job, raw);
        if (status != TOOL_START_AGAIN) return status;
    }
}
