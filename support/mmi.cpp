// Memory manager: size classes whose pools serve the blocks, sized and
// self-sized allocation on top of them, and the leak tracer with its file.
#include "support/mmi.h"

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// ---- the manager's state -----------------------------------------------------------

namespace {

constexpr mmi_state_record initial_state() {
    mmi_state_record s{};
    s.trace_all = 1;
    s.min_size = INT32_MAX;
    s.max_size = INT32_MIN;
    return s;
}

}  // namespace

mmi_state_record mmi_state = initial_state();

void mmi_reset_state() {
    mmi_exit();
    std::free(mmi_state.leak_bitmap);
    mmi_state = initial_state();
}

void mmi_set_handler(mmi_handler handler) {
    mmi_state.handler = handler;
}

namespace {

void mmi_raise(int code) {
    if (mmi_state.handler) mmi_state.handler(code);
}

}  // namespace

int64_t mmi_rounded_size(int32_t size) {
    return mmi_round(size);
}

// ---- size classes and their pools ----------------------------------------------------

mmi_class* mmi_find_class(uint32_t rounded_size) {
    // The common small sizes are their own bucket number: no division.
    uint32_t bucket = rounded_size < MMI_BUCKETS ? rounded_size : rounded_size % MMI_BUCKETS;
    mmi_class* cls = mmi_state.buckets[bucket];
    while (cls && cls->size != rounded_size) cls = cls->next;
    return cls;
}

int mmi_pool(int32_t size, int32_t initial_units, int32_t overflow_units) {
    // From now on tracing can no longer be switched on (mmi_leak).
    mmi_state.pools_defined = 1;
    if (size < 0) {
        mmi_raise(2);
        return -1;
    }
    uint32_t rounded = mmi_round(size);
    if (mmi_class* existing = mmi_find_class(rounded)) {
        pmm_set_overflow(existing->pool, overflow_units);
        return 0;
    }
    auto* cls = static_cast<mmi_class*>(std::malloc(sizeof(mmi_class)));
    pmm_pool* pool = cls ? pmm_create(rounded, initial_units, overflow_units) : nullptr;
    if (!pool) {
        std::free(cls);
        mmi_raise(1);
        return -1;
    }
    mmi_class*& head = mmi_state.buckets[rounded % MMI_BUCKETS];
    *cls = mmi_class{0, head, rounded, pool};
    head = cls;
    return 0;
}

int mmi_init(int16_t count, const mmi_pool_def* table) {
    if (count > 0 && !table) return -1;
    int result = 0;
    for (int16_t i = 0; i < count; ++i)
        if (mmi_pool(table[i].size, table[i].initial_units, table[i].overflow_units) != 0)
            result = -1;
    return result;
}

int mmi_exit() {
    for (mmi_class*& head : mmi_state.buckets) {
        mmi_class* cls = head;
        head = nullptr;
        while (cls) {
            mmi_class* next = cls->next;
            pmm_destroy(cls->pool);
            std::free(cls);
            cls = next;
        }
    }
    return 0;
}

void mmi_stats(FILE* out) {
    if (!out) out = stdout;
    long header = mmi_state.tracing ? PMM_WORD_BYTES : 0;
    for (const mmi_class* head : mmi_state.buckets)
        for (const mmi_class* cls = head; cls; cls = cls->next) {
            std::fprintf(out, "MMI Size: %5ld  ", static_cast<long>(cls->size) - header);
            pmm_stats(cls->pool, out, 0);
        }
}

// ---- the leak tracer -----------------------------------------------------------------
// Serial numbers in a one-word header of each traced block and a bitmap of
// the serial numbers still outstanding.

namespace {

// Header of a block that received no serial number (no class, trace_all
// off). Every block carries the header while tracing, so that where the
// caller's bytes start never depends on settings changed in between.
constexpr pmm_word NO_SERIAL = -1;

const char* const LEAK_TOO_LATE = "*** Call mmi_leak() before mmi_pool() or mmi_init() ***\n";

uint32_t& bitmap_word(uint32_t serial) {
    return mmi_state.leak_bitmap[serial / MMI_FLAGS_PER_WORD];
}
uint32_t flag_bit(uint32_t serial) {
    return 1u << (serial % MMI_FLAGS_PER_WORD);
}

// Makes the bitmap cover next_serial by doubling its capacity; 0, or -1
// when memory fails.
int cover_next_serial() {
    uint64_t capacity = mmi_state.leak_capacity;
    while (capacity <= mmi_state.next_serial) capacity *= 2;
    if (capacity > UINT32_MAX - MMI_FLAGS_PER_WORD) return -1;
    uint32_t* old_bitmap = mmi_state.leak_bitmap;
    uint32_t old_words = mmi_state.leak_capacity / MMI_FLAGS_PER_WORD;
    auto* bitmap =
        static_cast<uint32_t*>(std::calloc(capacity / MMI_FLAGS_PER_WORD, sizeof(uint32_t)));
    if (!bitmap) return -1;
    std::memcpy(bitmap, old_bitmap, old_words * sizeof(uint32_t));
    std::free(old_bitmap);
    mmi_state.leak_bitmap = bitmap;
    mmi_state.leak_capacity = static_cast<uint32_t>(capacity);
    return 0;
}

// Replaces the bitmap by a zeroed one for `capacity` serial numbers; 0, or
// -1 (old bitmap kept) when memory fails.
int mmi_bitmap_replace(uint32_t capacity) {
    if (capacity < MMI_FLAGS_PER_WORD || capacity % MMI_FLAGS_PER_WORD != 0) return -1;
    auto* bitmap =
        static_cast<uint32_t*>(std::calloc(capacity / MMI_FLAGS_PER_WORD, sizeof(uint32_t)));
    if (!bitmap) return -1;
    std::free(mmi_state.leak_bitmap);
    mmi_state.leak_bitmap = bitmap;
    mmi_state.leak_capacity = capacity;
    return 0;
}

// Whether tracing is on or may still be switched on; prints the warning
// when it is too late.
int mmi_tracing_may_start() {
    // Tracing changes every block's layout, so it can only start while no
    // block and no pool exists yet.
    if (mmi_state.tracing || (!mmi_state.pools_defined && mmi_state.max_size < mmi_state.min_size))
        return 1;
    std::fputs(LEAK_TOO_LATE, stderr);
    return 0;
}

// Writes the trace header into a block just obtained and returns the
// caller's address after it.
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

// Checks the header of a traced block being released and returns the
// address of the block as it was obtained.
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

}  // namespace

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

// Never inlined: a debugger stops here to catch the allocation of a block
// that leaked in the earlier run.
[[gnu::noinline]] void mmi_leak_hit(uint32_t serial) {
    if (mmi_state.leak_hit_observer) mmi_state.leak_hit_observer(serial);
}

// ---- sized allocation ----------------------------------------------------------------
// The rounded size selects a size class whose pool serves the block; sizes
// without a class come from the general heap.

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

// ---- self-sized blocks -----------------------------------------------------------------
// On top of the sized entry points: the block's total size is kept in the
// word before the caller's bytes.

namespace {

void* self_sized(int32_t size, bool zero) {
    if (size < 0) {
        mmi_raise(2);
        return nullptr;
    }
    int64_t total = mmi_rounded_size(size) + PMM_WORD_BYTES;
    if (total > INT32_MAX) {
        mmi_raise(1);
        return nullptr;
    }
    auto* block = static_cast<pmm_word*>(mmi_alloc(static_cast<int32_t>(total)));
    if (!block) return nullptr;
    if (zero) std::memset(block, 0, static_cast<std::size_t>(total));
    block[0] = static_cast<pmm_word>(total);
    return block + 1;
}

}  // namespace

void* mmi_malloc(int32_t size) {
    return self_sized(size, false);
}

void* mmi_malloc_zero(int32_t size) {
    return self_sized(size, true);
}

int mmi_malloc_free(void* block) {
    if (!block) {
        mmi_raise(2);
        return -1;
    }
    pmm_word* start = static_cast<pmm_word*>(block) - 1;
    return mmi_free(start, static_cast<int32_t>(start[0]));
}

// ---- the leak file -------------------------------------------------------------------
// The bitmap's capacity and its words as 32-bit little-endian values,
// written at the end of a traced run and read at the start of the next one.

namespace {

int write_u32(FILE* out, uint32_t value) {
    unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return std::fwrite(bytes, 1, 4, out) == 4 ? 0 : -1;
}

int read_u32(FILE* in, uint32_t* value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, in) != 4) return -1;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return 0;
}

// Reads the bitmap words that follow the capacity; the number read.
uint32_t read_bitmap(FILE* in) {
    uint32_t words = mmi_state.leak_capacity / MMI_FLAGS_PER_WORD;
    uint32_t i = 0;
    while (i < words && read_u32(in, &mmi_state.leak_bitmap[i]) == 0) ++i;
    return i;
}

}  // namespace

void mmi_leak_read(const char* name) {
    if (!mmi_tracing_may_start()) return;
    FILE* in = plat_open_stream(name, "r");
    if (!in) {
        std::fputs("**** Cannot open leak file ****\n", stderr);
        return;
    }
    uint32_t capacity = 0;
    bool ok =
        read_u32(in, &capacity) == 0 && mmi_bitmap_replace(capacity) == 0 && read_bitmap(in) > 0;
    if (!ok) {
        std::fputs("**** Error reading leak file ****\n", stderr);
        // A capacity that could not be used keeps the record the tracer had,
        // or gives it a fresh one.
        if (!mmi_state.leak_bitmap) mmi_bitmap_replace(MMI_INITIAL_LEAK_CAPACITY);
    }
    if (mmi_state.leak_bitmap) mmi_state.tracing = 1;
    std::fclose(in);
}

void mmi_leak_write(const char* name) {
    if (!mmi_state.tracing || !mmi_state.leak_bitmap) return;
    FILE* out = plat_open_stream(name, "w");
    if (!out) {
        std::fputs("**** Cannot write leak file ****\n", stderr);
        return;
    }
    uint32_t words = mmi_state.leak_capacity / MMI_FLAGS_PER_WORD;
    uint32_t i = 0;
    if (write_u32(out, mmi_state.leak_capacity) == 0)
        while (i < words && write_u32(out, mmi_state.leak_bitmap[i]) == 0) ++i;
    if (std::fclose(out) != 0 || i < words)
        std::fputs("**** Error writing leak file ****\n", stderr);
}
