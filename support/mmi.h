// Memory manager: sized allocation, fixed-unit pools by size class, and an
// optional leak tracer. A block carries no size of its own; the caller passes
// the size again when releasing it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "support/pmm.h"

// Called with an error code: 1 memory cannot be obtained, 2 bad argument,
// 3 traced block with a serial number never handed out, 4 traced block
// released twice, 5 release size outside the sizes allocated so far.
typedef void (*mmi_handler)(int code);

struct mmi_pool_def {
    int32_t size;
    int32_t initial_units;
    int32_t overflow_units;
};

void mmi_set_handler(mmi_handler handler);
// Defines one pool per row, in order; 0, or -1 when a pool could not be made.
int mmi_init(int16_t count, const mmi_pool_def* table);
int mmi_pool(int32_t size, int32_t initial_units, int32_t overflow_units);
void* mmi_alloc(int32_t size);
void* mmi_alloc_zero(int32_t size);
int mmi_free(void* block, int32_t size);

// Self-sized blocks: the size is kept in a word before the caller's bytes.
void* mmi_malloc(int32_t size);
void* mmi_malloc_zero(int32_t size);
int mmi_malloc_free(void* block);

// Destroys every size class and its pool.
int mmi_exit();
// One line per size class: its size and its pool's summary.
void mmi_stats(FILE* out);

// Leak tracing; must be switched on before the first pool and allocation.
void mmi_leak();
void mmi_trace(int32_t size, int on);
// Called when an allocation receives a serial number that was still
// outstanding when the leak file was written; a place for a breakpoint. It
// passes the number on to the state's leak_hit_observer when one is set.
void mmi_leak_hit(uint32_t serial);
void mmi_leak_read(const char* name);
void mmi_leak_write(const char* name);

// The size a request occupies: 8 for up to 8 bytes, otherwise rounded up to
// a whole word, plus one word for the serial number while tracing.
int64_t mmi_rounded_size(int32_t size);

// ---- the manager's process-wide state ----------------------------------------------
// One record, returned to its start by mmi_reset_state. Open to the tests,
// which check the pools and the tracer's record directly.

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
    void (*leak_hit_observer)(uint32_t serial);  // null: none
};

extern mmi_state_record mmi_state;

// Returns the memory manager to its state at program start, releasing every
// pool and the bitmap. The program never needs it; tests that want a fresh
// manager do.
void mmi_reset_state();

// The size class of a rounded size; null when none was defined.
mmi_class* mmi_find_class(uint32_t rounded_size);

// mmi_rounded_size for the allocation path: any size rounded up to whole
// words fits 32 unsigned bits.
inline uint32_t mmi_round(int32_t size) {
    constexpr uint32_t mask = PMM_WORD_BYTES - 1;
    uint32_t rounded = size <= 8 ? 8 : (static_cast<uint32_t>(size) + mask) & ~mask;
    return mmi_state.tracing ? rounded + PMM_WORD_BYTES : rounded;
}
