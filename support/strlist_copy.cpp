// Copying one list into another, as it is or without its null slots,
// optionally transforming each element on the way.
#include "support/strlist.h"

#include <cstring>

int strlist_copy(strlist* dst, const strlist* src, strlist_transform_fn transform) {
    if (!dst) return -1;
    if (dst == src) {
        // Clearing first would lose the source: transform in place instead.
        if (transform)
            for (uint32_t i = 0; i < dst->count; ++i) dst->slots[i] = transform(dst->slots[i]);
        return 0;
    }
    strlist_clear(dst);
    if (!src || src->capacity == 0) return 0;
    if (dst->capacity < src->capacity && strlist_set_capacity(dst, src->capacity) != 0) return -1;
    if (transform)
        for (uint32_t i = 0; i < src->count; ++i) dst->slots[i] = transform(src->slots[i]);
    else
        std::memcpy(dst->slots, src->slots, src->capacity * sizeof(void*));
    dst->count = src->count;
    return 0;
}

int strlist_copy_compact(strlist* dst, const strlist* src, strlist_transform_fn transform) {
    if (!dst) return -1;
    uint32_t kept = 0;
    if (dst == src) {
        // Moving the non-null elements down in place keeps the source.
        for (uint32_t i = 0; i < dst->count; ++i)
            if (void* element = dst->slots[i]) dst->slots[kept++] = transform ? transform(element) : element;
        for (uint32_t i = kept; i < dst->count; ++i) dst->slots[i] = nullptr;
        dst->count = kept;
        return 0;
    }
    strlist_clear(dst);
    if (!src) return 0;
    uint32_t present = 0;
    for (uint32_t i = 0; i < src->count; ++i) present += src->slots[i] != nullptr;
    if (present > INT32_MAX || strlist_grow(dst, static_cast<int>(present)) != 0) return -1;
    for (uint32_t i = 0; i < src->count; ++i)
        if (void* element = src->slots[i]) dst->slots[kept++] = transform ? transform(element) : element;
    dst->count = kept;
    return 0;
}
