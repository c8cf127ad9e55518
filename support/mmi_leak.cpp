// The leak tracer: serial numbers in a one-word header of each traced block
// and a bitmap of the serial numbers still outstanding.
#include "support/mmi_state.h"

#include <cstdlib>
#include <cstring>

namespace {

// Header of a block that received no serial number (no class, trace_all
// off). Every block carries the header while tracing, so that where the
// caller's bytes start never depends on settings changed in between.
constexpr pmm_word NO_SERIAL = -1;

const char* const LEAK_TOO_LATE = "*** Call mmi_leak() before mmi_pool() or mmi_init() ***\n";

uint32_t& bitmap_word(uint32_t serial) { return mmi_state.leak_bitmap[serial / MMI_FLAGS_PER_WORD]; }
uint32_t flag_bit(uint32_t serial) { return 1u << (serial % MMI_FLAGS_PER_WORD); }

// Makes the bitmap cover next_serial by doubling its capacity; 0, or -1
// when memory fails.
int cover_next_serial() {
    uint64_t capacity = mmi_state.leak_capacity;
    while (capacity <= mmi_state.next_serial) capacity *= 2;
    if (capacity > UINT32_MAX - MMI_FLAGS_PER_WORD) return -1;
    uint32_t* old_bitmap = mmi_state.leak_bitmap;
    uint32_t old_words = mmi_state.leak_capacity / MMI_FLAGS_PER_WORD;
    auto* bitmap = static_cast<uint32_t*>(std::calloc(capacity / MMI_FLAGS_PER_WORD, sizeof(uint32_t)));
    if (!bitmap) return -1;
    std::memcpy(bitmap, old_bitmap, old_words * sizeof(uint32_t));
    std::free(old_bitmap);
    mmi_state.leak_bitmap = bitmap;
    mmi_state.leak_capacity = static_cast<uint32_t>(capacity);
    return 0;
}

}  // namespace

int mmi_bitmap_replace(uint32_t capacity) {
    if (capacity < MMI_FLAGS_PER_WORD || capacity % MMI_FLAGS_PER_WORD != 0) return -1;
    auto* bitmap = static_cast<uint32_t*>(std::calloc(capacity / MMI_FLAGS_PER_WORD, sizeof(uint32_t)));
    if (!bitmap) return -1;
    std::free(mmi_state.leak_bitmap);
    mmi_state.leak_bitmap = bitmap;
    mmi_state.leak_capacity = capacity;
    return 0;
}

int mmi_tracing_may_start() {
    // Tracing changes every block's layout, so it can only start while no
    // block and no pool exists yet.
    if (mmi_state.tracing || (!mmi_state.pools_defined && mmi_state.max_size < mmi_state.min_size)) return 1;
    std::fputs(LEAK_TOO_LATE, stderr);
    return 0;
}

void* mmi_trace_block(void* block, const mmi_class* cls) {
    auto* header = static_cast<pmm_word*>(block);
    *header = NO_SERIAL;
    if ((!cls && !mmi_state.trace_all) || !mmi_state.leak_bitmap) return header + 1;
    uint32_t serial = mmi_state.next_serial;
    if (serial >= mmi_state.leak_capacity && cover_next_serial() != 0) {
        // No room to record more: the tracer stops keeping its record.
        std::free(mmi_state.leak_bitmap);
        mmi_state.leak_bitmap = nullptr;
        mmi_state.leak_capacity = 0;
        return header + 1;
    }
    *header = static_cast<pmm_word>(serial);
    bool hit_enabled = mmi_state.trace_all || (cls && (cls->flags & MMI_TRACE_MARK));
    if (hit_enabled && (bitmap_word(serial) & flag_bit(serial))) mmi_leak_hit(serial);
    bitmap_word(serial) |= flag_bit(serial);
    mmi_state.next_serial = serial + 1;
    return header + 1;
}

void* mmi_untrace_block(void* user) {
    pmm_word* header = static_cast<pmm_word*>(user) - 1;
    if (*header == NO_SERIAL || !mmi_state.leak_bitmap) return header;
    auto serial = static_cast<uintptr_t>(*header);
    if (serial >= mmi_state.leak_capacity || serial >= mmi_state.next_serial) {
        mmi_raise(3);
    } else {
        auto s = static_cast<uint32_t>(serial);
        if (!(bitmap_word(s) & flag_bit(s)))
            mmi_raise(4);
        else
            bitmap_word(s) &= ~flag_bit(s);
    }
    return header;
}

void mmi_leak() {
    if (mmi_state.pools_defined) {
        std::fputs(LEAK_TOO_LATE, stderr);
        return;
    }
    if (!mmi_tracing_may_start() || mmi_state.leak_bitmap) return;
    if (mmi_bitmap_replace(MMI_INITIAL_LEAK_CAPACITY) == 0) mmi_state.tracing = 1;
}

void mmi_trace(int32_t size, int on) {
    if (!mmi_state.tracing) return;
    if (size == 0) {
        mmi_state.trace_all = on != 0;
        return;
    }
    mmi_state.trace_all = 0;
    if (mmi_class* cls = mmi_find_class(mmi_round(size))) {
        if (on)
            cls->flags |= MMI_TRACE_MARK;
        else
            cls->flags &= ~MMI_TRACE_MARK;
    }
}
