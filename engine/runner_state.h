// The runner's part of the run state (engine_state::runner), apart from the
// module's operations (runner.h): the hooks it tells, the calls by which it
// starts and collects its children, and its slots.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/platform.h"

struct runner_job;
struct runner_tool_run;

struct runner_hook_table {
    // 1 when a token was taken, 0 when none is free now (the runner asks
    // again once one of its own tools has ended). Empty: no jobserver.
    int (*token_acquire)();
    void (*token_release)();
    // Called for every run that started, right after it ended, before velk
    // acts on its status. Empty: no timeline.
    void (*tool_ended)(const runner_tool_run* run);
    // Called when the run goes on with fewer slots, for want of file
    // descriptors. Empty: not told.
    void (*slots_lowered)(int slots);
};

// How the runner starts, collects and ends its children; each call as the
// platform's of the same name (platform.h).
struct runner_child_table {
    plat_child* (*start)(const plat_child_request* request) = plat_child_start;
    plat_child* (*wait_any)(plat_run_result* result) = plat_child_wait_any;
    void (*output)(const plat_child* child, const char** output, std::size_t* output_size,
                   const char** error, std::size_t* error_size) = plat_child_output;
    void (*interrupt)(plat_child* child) = plat_child_interrupt;
    void (*release)(plat_child* child) = plat_child_release;
};

// The module's part of the run state (engine_state::runner).
struct runner_state {
    runner_hook_table hooks = {nullptr, nullptr, nullptr, nullptr};
    runner_child_table children;
    // The jobs under way, by lane; null where a lane is free.
    std::vector<runner_job*> lanes;
    int running = 0;
    // A slot promised by runner_reserve and not yet used.
    bool reserved = false;
    bool reserved_token = false;
    // The slots the run may use: eng.jobs (0), or fewer once the
    // descriptors ran short; whether they were found enough for every slot.
    int slots = 0;
    bool descriptors_checked = false;
    bool descriptors_ample = false;
};
