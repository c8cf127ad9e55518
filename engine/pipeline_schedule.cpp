// Running compile chains side by side: each tool is started as soon as a slot
// is free, the chains' output is written in the order of the sequential
// build, and a run that ends early ends as the sequential build would.
//
// With one slot the chain to take a step is always the earliest ready one in
// the order of the sequential build, so the chains run exactly as the
// sequential build runs them, one after another. With more, the first tool
// of every chain starts before the later tools of the chains under way (the
// order of the output does not depend on it).
#include "engine/pipeline_schedule.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/exit_status.h"
#include "engine/output_order.h"
#include "engine/pipeline_chain.h"
#include "engine/runner.h"
#include "engine/tool.h"
#include "platform/platform.h"

namespace {

// The order of the top-level chains leaves room below each for the chains
// of its instantiations; a chain that waits for them then takes the last
// place of its room.
constexpr int ORDER_SHIFT = 24;
constexpr uint64_t ORDER_ROOM = (uint64_t{1} << ORDER_SHIFT) - 1;

// How many chains a slot may have begun and not ended: each holds the
// intermediate file its next tool reads until that tool has run.
constexpr int OPEN_CHAINS_PER_SLOT = 8;

bool before_limit(const chain* c) {
    return eng.schedule.stop_limit == nullptr || c->order < eng.schedule.stop_limit->order;
}

// A chain's first tool (the front end of a C++ source, the C compiler of a C
// source) is the longest of its tools. Begun first, the first tools of all
// chains leave the short later ones for the end, where they fill the slots
// that the last long ones leave free, and the last chain ends sooner than
// when each chain runs to its end before the next begins.
bool first_tools_first() {
    return eng.jobs > 1;
}

// A step of velk's own (the instantiations started, the chain ended) takes
// no slot's time and may free one or give others work: it comes first.
bool starts_tool(const chain* c) {
    return c->start_again || c->stage < STAGE_INSTANTIATIONS;
}

// The heaps' order: the earliest chain on top; among the chains under way,
// with more than one slot, the steps of velk's own before all.
bool later(const chain* a, const chain* b) {
    return a->order > b->order;
}
bool later_under_way(const chain* a, const chain* b) {
    if (first_tools_first() && starts_tool(a) != starts_tool(b)) return starts_tool(a);
    return later(a, b);
}

void make_ready(chain* c) {
    eng.schedule.ready.push_back(c);
    std::push_heap(eng.schedule.ready.begin(), eng.schedule.ready.end(), later_under_way);
}

void make_unstarted(chain* c) {
    eng.schedule.unstarted.push_back(c);
    std::push_heap(eng.schedule.unstarted.begin(), eng.schedule.unstarted.end(), later);
}

chain* take_top(std::vector<chain*>* heap, bool (*order)(const chain*, const chain*)) {
    std::pop_heap(heap->begin(), heap->end(), order);
    chain* c = heap->back();
    heap->pop_back();
    return c;
}

// Whether a chain waits for a step; while a run ends early, none after the
// stop waits any more (drop_after_limit).
bool any_ready() {
    return !eng.schedule.ready.empty() || !eng.schedule.unstarted.empty();
}

bool take_unstarted() {
    if (eng.schedule.unstarted.empty()) return false;
    if (eng.schedule.ready.empty()) return true;
    const chain* fresh = eng.schedule.unstarted.front();
    const chain* going = eng.schedule.ready.front();
    if (!first_tools_first()) return fresh->order < going->order;
    return starts_tool(going) && eng.schedule.open < OPEN_CHAINS_PER_SLOT * eng.jobs;
}

// The chain that takes the next step; it leaves its heap.
chain* pick() {
    if (!any_ready()) return nullptr;
    if (!take_unstarted()) return take_top(&eng.schedule.ready, later_under_way);
    ++eng.schedule.open;
    return take_top(&eng.schedule.unstarted, later);
}

// A stop has come: the chains after it never take another step.
void drop_after_limit() {
    for (std::vector<chain*>* heap : {&eng.schedule.ready, &eng.schedule.unstarted}) {
        heap->erase(std::remove_if(heap->begin(), heap->end(),
                                   [](const chain* c) { return !before_limit(c); }),
                    heap->end());
    }
    std::make_heap(eng.schedule.ready.begin(), eng.schedule.ready.end(), later_under_way);
    std::make_heap(eng.schedule.unstarted.begin(), eng.schedule.unstarted.end(), later);
}

void enter(chain* c) {
    eng.schedule.current = c;
    chain_enter(c);
}

// The tool of the chain has ended: the chain takes it up, in its context.
void tool_ended(chain* c, int raw_status) {
    enter(c);
    chain_tool_ended(c, raw_status);
    enter(nullptr);
    if (c->state == CHAIN_READY) make_ready(c);
}

// Starts the chain's tool in the reserved slot; a tool that cannot be
// started has ended at once.
void start_tool(chain* c) {
    // A stop that came while the step ran (a reader of -v's echo that went
    // away gives SIGPIPE) starts no tool.
    engine_check_interrupt();
    runner_job* job = tool_runner_job(c->job);
    if (!runner_start(job)) tool_ended(c, RAW_NOT_STARTED);
}

// One step of the chain in a reserved slot.
void take_step(chain* c) {
    if (c->start_again) {
        c->start_again = false;
        c->state = CHAIN_RUNNING;
        start_tool(c);
        return;
    }
    enter(c);
    chain_advance(c);
    enter(nullptr);
    if (c->state == CHAIN_RUNNING) {
        start_tool(c);
    } else {
        runner_unreserve();
    }
}

// Runs the ready chains and the tools until nothing is left to do, or,
// while a run ends early, until nothing before the stop is.
void drive() {
    for (;;) {
        // An interrupt seen between two tools ends the run before the next
        // one starts.
        engine_check_interrupt();
        while (runner_reserve()) {
            chain* c = pick();
            if (c == nullptr) {
                runner_unreserve();
                break;
            }
            take_step(c);
        }
        if (runner_running() == 0) {
            if (!any_ready()) return;
            continue;
        }
        int raw_status = 0;
        runner_job* job = runner_wait(&raw_status);
        auto* c = static_cast<chain*>(job->owner);
        // A chain after the stop would never have run: what it did is
        // dropped.
        if (before_limit(c)) tool_ended(c, raw_status);
    }
}

}  // namespace

namespace {

void schedule_add(chain* c) {
    eng.schedule.batch.push_back(c);
    make_unstarted(c);
}

void schedule_ended(chain* c) {
    --eng.schedule.open;
    chain* parent = c->parent;
    if (parent != nullptr && --parent->children_left == 0) {
        parent->state = CHAIN_READY;
        parent->order |= ORDER_ROOM;
        make_ready(parent);
    }
}

// What every chain of the schedule tells it.
const chain_schedule schedule_calls = {schedule_add, schedule_ended};

}  // namespace

void compile_group(const strlist* sources, int tool_type, const strlist* options, dstring* aux,
                   int per_file) {
    for (uint32_t i = 0; i < strlist_count(sources); ++i) {
        auto source = static_cast<dstring*>(strlist_get(sources, i));
        chain_batch_add(tool_type, source, options, aux, per_file, false);
    }
}

void chain_batch_add(int tool_type, dstring* source, const strlist* options, dstring* aux,
                     int per_file, bool unnamed) {
    chain* c = chain_new(tool_type, source, options, aux, per_file, unnamed, nullptr, nullptr,
                         &schedule_calls);
    c->order = static_cast<uint64_t>(eng.schedule.batch.size() + 1) << ORDER_SHIFT;
    schedule_add(c);
}

namespace {

void release_batch() {
    for (chain* c : eng.schedule.batch) chain_free(c);
    eng.schedule.batch.clear();
    eng.schedule.ready.clear();
    eng.schedule.unstarted.clear();
    eng.schedule.open = 0;
    eng.schedule.current = nullptr;
}

}  // namespace

int chain_batch_run() {
    drive();
    int sum = STATUS_SUCCESS;
    for (chain* c : eng.schedule.batch) {
        if (c->parent == nullptr) sum += c->sum;
    }
    release_batch();
    return sum;
}

int compile_chain(int tool_type, dstring* source, const strlist* options, dstring* aux,
                  int per_file) {
    if (tool_type != TOOL_CXX && tool_type != TOOL_CC && tool_type != TOOL_ASM) {
        return STATUS_SUCCESS;
    }
    chain_batch_add(tool_type, source, options, aux, per_file, false);
    return chain_batch_run();
}

int compile_chain_unnamed(int tool_type, dstring* source, const strlist* options) {
    chain_batch_add(tool_type, source, options, nullptr, 0, true);
    return chain_batch_run();
}

void chains_stop(int status) {
    if (eng.schedule.batch.empty()) return;
    // An interrupt reaches every tool; the run ends once all have ended.
    bool interrupt = status == STATUS_INTERRUPTED && plat_interrupt_pending();
    chain* stopped = eng.schedule.current;
    if (!interrupt && stopped != nullptr && before_limit(stopped)) {
        // The sequential build would have finished every chain before this
        // one and started none after it.
        eng.schedule.stop_limit = stopped;
    }
    if (eng.schedule.stop_limit != nullptr) drop_after_limit();
    enter(nullptr);
    bool end_all = interrupt || eng.schedule.stop_limit == nullptr ||
                   eng.memory_failure == MEMORY_FAILED_AGAIN;
    for (chain* c : eng.schedule.batch) {
        if (c->state == CHAIN_RUNNING && (end_all || !before_limit(c))) {
            runner_interrupt(tool_runner_job(c->job));
        }
    }
    if (end_all) {
        int raw_status = 0;
        while (runner_wait(&raw_status) != nullptr) {
        }
        output_finish(eng.schedule.stop_limit != nullptr ? eng.schedule.stop_limit->output
                                                         : nullptr);
    } else {
        drive();
        output_finish(eng.schedule.stop_limit->output);
    }
    release_batch();
}
