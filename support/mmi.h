// Memory manager: sized allocation, fixed-unit pools by size class, and an
// optional leak tracer. A block carries no size of its own; the caller passes
// the size again when releasing it.
#pragma once

#include <cstdint>
#include <cstdio>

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
// outstanding when the leak file was written; a place for a breakpoint.
void mmi_leak_hit(uint32_t serial);
void mmi_leak_read(const char* name);
void mmi_leak_write(const char* name);

// The size a request occupies: 8 for up to 8 bytes, otherwise rounded up to
// a whole word, plus one word for the serial number while tracing.
int64_t mmi_rounded_size(int32_t size);
