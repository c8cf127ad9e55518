// Appending to a dstring and the operations built on appending.
#include "support/dstring.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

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
