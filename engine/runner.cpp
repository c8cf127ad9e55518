// Starting tools side by side and collecting them as they end.
#include "engine/runner.h"

#include <cstdio>
#include <vector>

#include "engine/engine.h"
#include "engine/exit_status.h"
#include "engine/names.h"
#include "engine/output_order.h"
#include "platform/platform.h"

namespace {

int raw_status_of(const plat_run_result& result) {
    if (result.interrupted) return STATUS_INTERRUPTED;
    if (!result.started) return RAW_NOT_STARTED;
    // A child ended by a signal other than the interrupt failed.
    if (result.signal != 0) return status_by_signal(result.signal);
    return result.exit_code;
}

void report(const runner_job* job, long long end_us, int raw) {
    if (eng.runner.hooks.tool_ended == nullptr) return;
    runner_tool_run run = {job->tool_type,          job->source, job->input, job->start_us, end_us,
                           tool_status_of_raw(raw), job->lane};
    eng.runner.hooks.tool_ended(&run);
}

void give_back(runner_job* job) {
    if (job->token && eng.runner.hooks.token_release != nullptr) eng.runner.hooks.token_release();
    job->token = false;
    eng.runner.lanes[static_cast<std::size_t>(job->lane)] = nullptr;
    --eng.runner.running;
}

// What a tool beside others holds while it runs (the collectors of its
// output and error), and what a step may take on the way (its command file,
// a file read or written meanwhile), with room to spare.
constexpr int DESCRIPTORS_PER_TOOL = 2;
constexpr int DESCRIPTORS_PER_STEP = 6;

int slot_count() {
    return eng.runner.slots > 0 ? eng.runner.slots : eng.jobs;
}

// Whether another tool may start beside those running, as far as file
// descriptors go. Asked once for every slot; only when the limit is lower
// than that, again for each tool.
bool descriptors_for_another() {
    if (!eng.runner.descriptors_checked) {
        eng.runner.descriptors_checked = true;
        eng.runner.descriptors_ample =
            plat_descriptors_free(eng.jobs * DESCRIPTORS_PER_TOOL + DESCRIPTORS_PER_STEP) != 0;
    }
    if (eng.runner.descriptors_ample ||
        plat_descriptors_free(DESCRIPTORS_PER_TOOL + DESCRIPTORS_PER_STEP) != 0) {
        return true;
    }
    eng.runner.slots = eng.runner.running;
    if (eng.runner.hooks.slots_lowered != nullptr) eng.runner.hooks.slots_lowered(eng.runner.slots);
    return false;
}

}  // namespace

bool runner_reserve() {
    if (eng.runner.reserved) return true;
    if (eng.runner.running >= slot_count()) return false;
    if (eng.runner.running > 0 && !descriptors_for_another()) return false;
    // The first tool runs on velk's own token.
    if (eng.runner.running > 0 && eng.runner.hooks.token_acquire != nullptr) {
        if (!eng.runner.hooks.token_acquire()) return false;
        eng.runner.reserved_token = true;
    }
    eng.runner.reserved = true;
    return true;
}

void runner_unreserve() {
    if (eng.runner.reserved_token && eng.runner.hooks.token_release != nullptr)
        eng.runner.hooks.token_release();
    eng.runner.reserved = eng.runner.reserved_token = false;
}

bool runner_start(runner_job* job) {
    if (eng.runner.lanes.size() < static_cast<std::size_t>(eng.jobs))
        eng.runner.lanes.resize(static_cast<std::size_t>(eng.jobs));
    std::size_t lane = 0;
    while (eng.runner.lanes[lane] != nullptr) ++lane;
    job->lane = static_cast<int>(lane);
    job->token = eng.runner.reserved_token;
    eng.runner.reserved = eng.runner.reserved_token = false;
    eng.runner.lanes[lane] = job;
    ++eng.runner.running;

    // Whatever velk wrote so far comes before what the tool writes.
    std::fflush(stdout);
    std::fflush(stderr);
    const plat_child_request request = {
        job->argv[0], job->argv, job->work_dir != nullptr ? name_text(job->work_dir) : nullptr,
        output_is_live(job->output) ? 0 : 1};
    job->start_us = plat_monotonic_us();
    job->child = eng.runner.children.start(&request);
    if (job->child != nullptr) return true;
    report(job, job->start_us, RAW_NOT_STARTED);
    give_back(job);
    return false;
}

runner_job* runner_wait(int* raw_status) {
    // The tools that could start have started: the files the run is done
    // with go while they run.
    delete_due_files();
    plat_run_result result;
    plat_child* child = eng.runner.children.wait_any(&result);
    if (child == nullptr) return nullptr;
    long long end_us = plat_monotonic_us();
    runner_job* job = nullptr;
    for (runner_job* each : eng.runner.lanes) {
        if (each != nullptr && each->child == child) job = each;
    }
    const char* output = nullptr;
    const char* error = nullptr;
    std::size_t output_size = 0, error_size = 0;
    // The child has ended: nothing interrupts it from here on, also when
    // keeping its output ends velk for want of memory.
    job->child = nullptr;
    eng.runner.children.output(child, &output, &output_size, &error, &error_size);
    output_raw(job->output, stdout, output, output_size);
    output_raw(job->output, stderr, error, error_size);
    eng.runner.children.release(child);
    *raw_status = raw_status_of(result);
    give_back(job);
    report(job, end_us, *raw_status);
    return job;
}

int runner_running() {
    return eng.runner.running;
}

void runner_interrupt(runner_job* job) {
    if (job->child != nullptr) eng.runner.children.interrupt(job->child);
}

void runner_stop() {
    for (runner_job* job : eng.runner.lanes) {
        if (job != nullptr) runner_interrupt(job);
    }
    int raw_status = 0;
    while (runner_wait(&raw_status) != nullptr) {
    }
}
