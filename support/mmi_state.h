// The memory manager's process-wide state, shared by its source files.
#pragma once

#include "support/mmi.h"
#include "support/pmm.h"

constexpr int MMI_BUCKETS = 511;
constexpr uint32_t MMI_TRACE_MARK = 1;  // mmi_class flag set by mmi_trace
constexpr uint32_t MMI_INITIAL_LEAK_CAPACITY = 20000;
constexpr int MMI_FLAGS_PER_WORD = 4;  // serial numbers per bitmap word

// A size class: the rounded size and the pool that serves it.
struct mmi_class {
    uint32_t flags;
    mmi_class* next;  // next class in the same bucket
    uint32_t size;
    pmm_pool* pool;
};

struct mmi_state_record {
    mmi_class* buckets[MMI_BUCKETS];
    int pools_defined;  // set by the first mmi_pool, never cleared
    mmi_handler handler;
    // Tracing, once on, stays on: it decides the layout of every block.
    int tracing;
    int trace_all;
    uint32_t next_serial;
    uint32_t leak_capacity;  // serial numbers the bitmap covers
    uint32_t* leak_bitmap;   // null while the tracer keeps no record
    int64_t min_size;        // smallest and largest rounded size allocated
    int64_t max_size;
};

extern mmi_state_record mmi_state;

void mmi_raise(int code);
mmi_class* mmi_find_class(uint32_t rounded_size);

// mmi_rounded_size for the allocation path: any size rounded up to whole
// words fits 32 unsigned bits.
inline uint32_t mmi_round(int32_t size) {
    constexpr uint32_t mask = PMM_WORD_BYTES - 1;
    uint32_t rounded = size <= 8 ? 8 : (static_cast<uint32_t>(size) + mask) & ~mask;
    return mmi_state.tracing ? rounded + PMM_WORD_BYTES : rounded;
}

// Replaces the bitmap by a zeroed one for `capacity` serial numbers; 0, or
// -1 (old bitmap kept) when memory fails.
int mmi_bitmap_replace(uint32_t capacity);

// Whether tracing is on or may still be switched on; prints the warning
// when it is too late.
int mmi_tracing_may_start();

// Writes the trace header into a block just obtained and returns the
// caller's address after it.
void* mmi_trace_block(void* block, const mmi_class* cls);
// Checks the header of a traced block being released and returns the
// address of the block as it was obtained.
void* mmi_untrace_block(void* user);

// Returns the memory manager to its state at program start, releasing every
// pool and the bitmap. The program never needs it; tests that want a fresh
// manager do.
void mmi_reset_state();
