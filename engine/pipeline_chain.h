// Compile chains: one source through the front end, the C compiler and the
// assembler, as records that advance one tool at a time, so that the chains
// of a build can run side by side in one thread (pipeline_schedule.h runs
// them, told by each chain what it added and when it ended).
#pragma once

#include <cstdint>

#include "engine/output_order.h"
#include "engine/tool.h"
#include "support/dstring.h"
#include "support/strlist.h"

enum chain_stage {
    STAGE_FRONT_END,
    STAGE_C_COMPILER,
    STAGE_ASSEMBLER,
    STAGE_INSTANTIATIONS,  // the instantiations compile as chains of their own
    STAGE_INST_FILE,       // after them: the instantiation file brought up to date
    STAGE_END,
};

enum chain_state {
    CHAIN_READY,    // takes its next step when the scheduler picks it
    CHAIN_RUNNING,  // its tool runs
    CHAIN_WAITING,  // for the chains of its instantiations
    CHAIN_ENDED,
};

struct chain;

// What a chain tells the schedule that runs it (pipeline_schedule.h): a new
// chain, of one of its instantiations, to run; and that it has ended.
struct chain_schedule {
    void (*added)(chain* c);
    void (*ended)(chain* c);
};

struct chain {
    // What was asked for.
    int tool_type;
    dstring* source;
    const strlist* options;
    dstring* aux;
    int per_file;
    bool unnamed;                    // its products never take the -o name
    bool owns_source;                // the source name is the chain's own
    const dstring* work_dir;         // null: the directory the run started in
    chain* parent;                   // the chain whose instantiation this is, or null
    const chain_schedule* schedule;  // the schedule that runs it
    // Its place in the order of the sequential build, and its output.
    uint64_t order;
    out_segment* output;
    // Progress.
    int state;
    int stage;
    int sum;
    int status;        // the status of the tool that ended last
    tool_job* job;     // the tool under way
    bool start_again;  // the job is to be started once more
    int children_left;
    strlist* temps;
    dstring* temp_assembly;  // the entry of temps that is a temporary name, or null
    // The source and the options as the front end gets them when it runs
    // beside an object in another directory (names.h); null otherwise.
    dstring* front_end_source;
    strlist* front_end_options;
    dstring* ic;
    dstring* assembly;
    dstring* object;
    strlist* instantiations;
    bool instantiations_compiled;
    // A C++ source's directory of its own inside the instantiation
    // directory (shared_files.h), where its instantiations are compiled, and
    // the front end's words when the front end writes them there too.
    dstring* own_dir;
    strlist* own_options;
};

// A new chain, ready, with its segment placed after `after`, run by the
// schedule.
chain* chain_new(int tool_type, dstring* source, const strlist* options, dstring* aux, int per_file,
                 bool unnamed, chain* parent, out_segment* after, const chain_schedule* schedule);
// Takes steps until the chain has a tool to start (state CHAIN_RUNNING with
// job set), waits for its instantiations, or has ended. Runs in the chain's
// context (chain_enter).
void chain_advance(chain* c);
// The chain's tool has ended with the raw status; runs in its context.
void chain_tool_ended(chain* c, int raw_status);
// Releases the chain (and a tool job it still holds). The temporary files
// of a chain that has not ended stay on eng.active_chains for the clean-up.
void chain_free(chain* c);

// Selects the chain's output segment and working directory for velk's own
// work on it, and makes it the chain a stop is charged to; null: none.
void chain_enter(chain* c);
