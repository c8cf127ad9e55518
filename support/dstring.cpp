// dstring: life cycle, growth and appending. A new string is one block of
// the memory manager, the record followed by its first buffer, so that a
// string costs one allocation; a buffer that growth replaces it with is a
// block of its own, released with its capacity.
#include "support/dstring.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/mmi.h"

namespace {

constexpr uint32_t MIN_CAPACITY = 10;

uint32_t length_of(const dstring* ds) {
    return static_cast<uint32_t>(ds->end - ds->start);
}

char* first_buffer(dstring* ds) {
    return reinterpret_cast<char*>(ds + 1);
}

int32_t block_size(uint32_t first_capacity) {
    return static_cast<int32_t>(sizeof(dstring) + first_capacity);
}

// Releases the buffer unless it is the first one, which goes with the
// record.
void release_buffer(dstring* ds) {
    if (ds->start != first_buffer(ds)) mmi_free(ds->start, static_cast<int32_t>(ds->capacity));
}

dstring* make(uint32_t capacity) {
    if (capacity < MIN_CAPACITY) capacity = MIN_CAPACITY;
    if (capacity > INT32_MAX - sizeof(dstring)) return nullptr;
    auto* ds = static_cast<dstring*>(mmi_alloc(block_size(capacity)));
    if (!ds) return nullptr;
    ds->start = first_buffer(ds);
    ds->end = ds->start;
    ds->capacity = capacity;
    ds->first_capacity = capacity;
    return ds;
}

}  // namespace

dstring* dstring_alloc(int capacity) {
    return make(capacity < 0 ? 0 : static_cast<uint32_t>(capacity));
}

dstring* dstring_new(const char* text) {
    std::size_t length = std::strlen(text);
    if (length >= INT32_MAX - 4) return nullptr;
    dstring* ds = make(static_cast<uint32_t>((length + 1 + 3) / 4 * 4));
    if (!ds) return nullptr;
    std::memcpy(ds->start, text, length + 1);
    ds->end = ds->start + length;
    return ds;
}

int dstring_free(dstring* ds) {
    if (!ds) return -1;
    release_buffer(ds);
    mmi_free(ds, block_size(ds->first_capacity));
    return 0;
}

dstring* dstring_copy(const dstring* ds) {
    if (!ds) return nullptr;
    // Sized by the source's length, so a long source gets room to grow.
    dstring* copy = dstring_alloc(static_cast<int>(length_of(ds)));
    if (copy && dstring_add_bytes(copy, ds->start, length_of(ds)) != 0) {
        dstring_free(copy);
        return nullptr;
    }
    return copy;
}

int dstring_reserve(dstring* ds, uint32_t n) {
    if (!ds) return -1;
    uint64_t needed = static_cast<uint64_t>(length_of(ds)) + n;
    if (needed < ds->capacity) return 0;
    // The smallest multiple of the capacity, at least twice it, that holds
    // the characters and the terminator.
    uint64_t factor = needed / ds->capacity + 1;
    uint64_t capacity = (factor < 2 ? 2 : factor) * ds->capacity;
    if (capacity > INT32_MAX) return -1;
    auto* buffer = static_cast<char*>(mmi_alloc(static_cast<int32_t>(capacity)));
    if (!buffer) return -1;
    uint32_t length = length_of(ds);
    std::memcpy(buffer, ds->start, length);
    release_buffer(ds);
    ds->start = buffer;
    ds->end = buffer + length;
    ds->capacity = static_cast<uint32_t>(capacity);
    return 0;
}

int dstring_clear(dstring* ds) {
    if (!ds) return -1;
    ds->end = ds->start;
    return 0;
}

char* dstring_text(dstring* ds) {
    if (!ds || !ds->start) return nullptr;
    *ds->end = '\0';
    return ds->start;
}

int dstring_length(const dstring* ds) {
    return ds ? static_cast<int>(length_of(ds)) : -1;
}

int dstring_set_length(dstring* ds, int n) {
    if (!ds || n < 0) return -1;
    auto wanted = static_cast<uint32_t>(n);
    uint32_t length = length_of(ds);
    if (length < wanted) {
        if (dstring_reserve(ds, wanted - length) != 0) return -1;
        std::memset(ds->end, ' ', wanted - length);
    }
    ds->end = ds->start + wanted;
    return 0;
}

// Appending to a dstring and the operations built on appending.
namespace {

// Reserves n more characters and copies `copied` bytes (n, or n + 1 for a
// text with its terminator) to the end. The source may lie in the string's
// own buffer: it is located again after the buffer has moved.
int append(dstring* ds, const char* bytes, uint32_t n, uint32_t copied) {
    if (static_cast<uint64_t>(ds->end - ds->start) + n >= ds->capacity) {
        auto offset = reinterpret_cast<uintptr_t>(bytes) - reinterpret_cast<uintptr_t>(ds->start);
        bool own = offset < ds->capacity;
        if (dstring_reserve(ds, n) != 0) return -1;
        if (own) bytes = ds->start + offset;
    }
    std::memmove(ds->end, bytes, copied);
    ds->end += n;
    return 0;
}

}  // namespace

int dstring_add_char(dstring* ds, char ch) {
    if (!ds) return -1;
    // Growing before the store when the character fills the buffer: the
    // same capacity as growing once it is full, and a failed growth leaves
    // the string intact.
    bool fills = static_cast<uint32_t>(ds->end - ds->start) + 1 >= ds->capacity;
    if (fills && dstring_reserve(ds, 1) != 0) return -1;
    *ds->end++ = ch;
    return 0;
}

int dstring_add(dstring* ds, const char* text) {
    if (!ds) return -1;
    std::size_t length = std::strlen(text);
    if (length >= INT32_MAX) return -1;
    return append(ds, text, static_cast<uint32_t>(length), static_cast<uint32_t>(length) + 1);
}

int dstring_add_bytes(dstring* ds, const void* bytes, uint32_t n) {
    if (!ds || !bytes) return -1;
    return append(ds, static_cast<const char*>(bytes), n, n);
}

int dstring_add_ds(dstring* ds, const dstring* other) {
    if (!ds) return -1;
    if (!other) return 0;
    return dstring_add_bytes(ds, other->start, static_cast<uint32_t>(other->end - other->start));
}

int dstring_add_int(dstring* ds, int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    return dstring_add(ds, digits);
}

int dstring_set(dstring* ds, const char* text) {
    if (dstring_clear(ds) != 0) return -1;
    return dstring_add(ds, text);
}

int dstring_assign(dstring* ds, const dstring* other) {
    if (ds == other) return ds ? 0 : -1;
    if (dstring_clear(ds) != 0) return -1;
    return dstring_add_ds(ds, other);
}
