// Starting tools side by side and collecting them as they end.
#include "engine/runner.h"

#include <cstdio>
#include <vector>

#include "engine/engine.h"
#include "platform/platform.h"

runner_hook_table runner_hooks = {nullptr, nullptr, nullptr};

namespace {

// The jobs under way, by lane; null where a lane is free.
std::vector<runner_job*> lanes;
int running = 0;
// A slot promised by runner_reserve and not yet used.
bool reserved = false;
bool reserved_token = false;

// A child ended by a signal other than the interrupt failed: it reads as
// 128 plus the signal number, which is never 0, 3 or 255.
constexpr int SIGNAL_STATUS_BASE = 128;

int raw_status_of(const plat_run_result& result) {
    if (result.interrupted) return 3;
    if (!result.started) return -1;
    if (result.signal != 0) return SIGNAL_STATUS_BASE + result.signal;
    return result.exit_code;
}

void report(const runner_job* job, long long end_us, int raw) {
    if (runner_hooks.tool_ended == nullptr) return;
    runner_tool_run run = {job->tool_type, job->source, job->input, job->start_us,
                           end_us,         raw & 0xff,  job->lane};
    runner_hooks.tool_ended(&run);
}

void give_back(runner_job* job) {
    if (job->token && runner_hooks.token_release != nullptr) runner_hooks.token_release();
    job->token = false;
    lanes[static_cast<std::size_t>(job->lane)] = nullptr;
    --running;
}

}  // namespace

bool runner_reserve() {
    if (reserved) return true;
    if (running >= eng.jobs) return false;
    // The first tool runs on velk's own token.
    if (running > 0 && runner_hooks.token_acquire != nullptr) {
        if (!runner_hooks.token_acquire()) return false;
        reserved_token = true;
    }
    reserved = true;
    return true;
}

void runner_unreserve() {
    if (reserved_token && runner_hooks.token_release != nullptr) runner_hooks.token_release();
    reserved = reserved_token = false;
}

bool runner_start(runner_job* job) {
    if (lanes.size() < static_cast<std::size_t>(eng.jobs)) lanes.resize(static_cast<std::size_t>(eng.jobs));
    std::size_t lane = 0;
    while (lanes[lane] != nullptr) ++lane;
    job->lane = static_cast<int>(lane);
    job->token = reserved_token;
    reserved = reserved_token = false;
    lanes[lane] = job;
    ++running;

    // Whatever velk wrote so far comes before what the tool writes.
    std::fflush(stdout);
    std::fflush(stderr);
    const plat_child_request request = {
        job->argv[0], job->argv,
        job->work_dir != nullptr ? dstring_text(const_cast<dstring*>(job->work_dir)) : nullptr,
        output_is_live(job->output) ? 0 : 1};
    job->start_us = plat_monotonic_us();
    job->child = plat_child_start(&request);
    if (job->child != nullptr) return true;
    report(job, job->start_us, -1);
    give_back(job);
    return false;
}

runner_job* runner_wait(int* raw_status) {
    plat_run_result result;
    plat_child* child = plat_child_wait_any(&result);
    if (child == nullptr) return nullptr;
    long long end_us = plat_monotonic_us();
    runner_job* job = nullptr;
    for (runner_job* each : lanes) {
        if (each != nullptr && each->child == child) job = each;
    }
    const char* output = nullptr;
    const char* error = nullptr;
    std::size_t output_size = 0, error_size = 0;
    plat_child_output(child, &output, &output_size, &error, &error_size);
    output_raw(job->output, stdout, output, output_size);
    output_raw(job->output, stderr, error, error_size);
    plat_child_release(child);
    job->child = nullptr;
    *raw_status = raw_status_of(result);
    give_back(job);
    report(job, end_us, *raw_status);
    return job;
}

int runner_running() { return running; }

void runner_interrupt(runner_job* job) {
    if (job->child != nullptr) plat_child_interrupt(job->child);
}
