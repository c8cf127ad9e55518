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
int mmi_init(int16_t count, const mmi_pool_def* table);
int mmi_pool(int32_t size, int32_t initial_units, int32_t overflow_units);
void* mmi_alloc(int32_t size);
void* mmi_alloc_zero(int32_t size);
int mmi_free(void* block, int32_t size);
void* mmi_malloc(int32_t size);
void* mmi_malloc_zero(int32_t size);
int mmi_malloc_free(void* block);
int mmi_exit();
void mmi_stats(FILE* out);
void mmi_leak();
void mmi_trace(int32_t size, int on);
void mmi_leak_hit(uint32_t serial);
void mmi_leak_read(const char* name);
void mmi_leak_write(const char* name);
int32_t mmi_rounded_size(int32_t size);
