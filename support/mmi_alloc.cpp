// Sized allocation: the rounded size selects a size class whose pool serves
// the block; sizes without a class come from the general heap.
#include "support/mmi_state.h"

#include <cstdlib>
#include <cstring>

void mmi_set_handler(mmi_handler handler) { mmi_state.handler = handler; }

void mmi_raise(int code) {
    if (mmi_state.handler) mmi_state.handler(code);
}

int64_t mmi_rounded_size(int32_t size) { return mmi_round(size); }

mmi_class* mmi_find_class(uint32_t rounded_size) {
    // The common small sizes are their own bucket number: no division.
    uint32_t bucket = rounded_size < MMI_BUCKETS ? rounded_size : rounded_size % MMI_BUCKETS;
    mmi_class* cls = mmi_state.buckets[bucket];
    while (cls && cls->size != rounded_size) cls = cls->next;
    return cls;
}

void* mmi_alloc(int32_t size) {
    if (size < 0) {
        mmi_raise(2);
        return nullptr;
    }
    uint32_t rounded = mmi_round(size);
    mmi_class* cls = mmi_find_class(rounded);
    void* block = cls ? pmm_alloc(cls->pool) : std::malloc(static_cast<std::size_t>(rounded));
    if (!block) {
        mmi_raise(1);
        return nullptr;
    }
    if (rounded < mmi_state.min_size) mmi_state.min_size = rounded;
    if (rounded > mmi_state.max_size) mmi_state.max_size = rounded;
    return mmi_state.tracing ? mmi_trace_block(block, cls) : block;
}

void* mmi_alloc_zero(int32_t size) {
    void* block = mmi_alloc(size);
    if (block) std::memset(block, 0, static_cast<std::size_t>(size));
    return block;
}

int mmi_free(void* block, int32_t size) {
    if (!block || size <= 0) {
        mmi_raise(2);
        return -1;
    }
    uint32_t rounded = mmi_round(size);
    if (rounded < mmi_state.min_size || rounded > mmi_state.max_size) {
        mmi_raise(5);
        return -1;
    }
    mmi_class* cls = mmi_find_class(rounded);
    if (mmi_state.tracing) block = mmi_untrace_block(block);
    if (cls) {
        int released = pmm_free(cls->pool, block);
        if (released == 0) return 0;
        // Not a unit start inside a pool block: never valid for the heap.
        if (released == PMM_NOT_A_UNIT) return -1;
        // Otherwise the block predates the pool and came from the heap.
    }
    std::free(block);
    return 0;
}
