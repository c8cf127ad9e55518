// strlist slots: growth, storing, inserting and removing. The slot array is
// a block of the memory manager released with capacity * pointer size.
#include "support/strlist.h"

#include <cstring>

#include "support/mmi.h"

namespace {

constexpr uint32_t MIN_STEP = 32;

int32_t slot_bytes(uint32_t slots) { return static_cast<int32_t>(slots * sizeof(void*)); }

// Reallocates the slot array to n slots, keeping those that fit and
// nulling the new ones. n must not be below count.
int resize(strlist* list, uint32_t n) {
    if (n > INT32_MAX / sizeof(void*)) return -1;
    void** slots = nullptr;
    if (n > 0) {
        slots = static_cast<void**>(mmi_alloc(slot_bytes(n)));
        if (!slots) return -1;
        uint32_t kept = n < list->capacity ? n : list->capacity;
        if (kept) std::memcpy(slots, list->slots, kept * sizeof(void*));
        for (uint32_t i = kept; i < n; ++i) slots[i] = nullptr;
    }
    if (list->slots) mmi_free(list->slots, slot_bytes(list->capacity));
    list->slots = slots;
    list->capacity = n;
    return 0;
}

}  // namespace

strlist* strlist_new(uint32_t capacity) {
    auto* list = static_cast<strlist*>(mmi_alloc(sizeof(strlist)));
    if (!list) return nullptr;
    *list = strlist{0, 0, nullptr};
    if (capacity > 0 && resize(list, capacity) != 0) {
        mmi_free(list, sizeof(strlist));
        return nullptr;
    }
    return list;
}

int strlist_free(strlist* list) {
    if (!list) return -1;
    if (list->slots) mmi_free(list->slots, slot_bytes(list->capacity));
    mmi_free(list, sizeof(strlist));
    return 0;
}

int strlist_destroy(strlist* list, strlist_release_fn release) {
    if (!list) return -1;
    if (release)
        for (uint32_t i = 0; i < list->count; ++i) release(list->slots[i]);
    return strlist_free(list);
}

int strlist_put(strlist* list, uint32_t index, void* element) {
    if (!list) return -1;
    if (index >= list->capacity) {
        // Whole steps of the current capacity (at least 32) until the index
        // fits: appends double the list.
        uint64_t step = list->capacity < MIN_STEP ? MIN_STEP : list->capacity;
        uint64_t capacity = list->capacity + step * ((index - list->capacity) / step + 1);
        if (capacity > UINT32_MAX || resize(list, static_cast<uint32_t>(capacity)) != 0) return -1;
    }
    list->slots[index] = element;
    if (index >= list->count) list->count = index + 1;
    return 0;
}

int strlist_add(strlist* list, void* element) { return list ? strlist_put(list, list->count, element) : -1; }

int strlist_insert(strlist* list, uint32_t index, void* element) {
    if (!list || index > list->count) return -1;
    uint32_t old_count = list->count;
    if (strlist_add(list, element) != 0) return -1;
    if (index == old_count) return 0;
    std::memmove(list->slots + index + 1, list->slots + index, (old_count - index) * sizeof(void*));
    list->slots[index] = element;
    return 0;
}

int strlist_remove(strlist* list, uint32_t index) {
    if (!list || index >= list->count) return -1;
    std::memmove(list->slots + index, list->slots + index + 1, (list->count - index - 1) * sizeof(void*));
    list->slots[--list->count] = nullptr;
    return 0;
}

int strlist_delete(strlist* list, uint32_t index, strlist_release_fn release) {
    if (!list) return -1;
    if (index < list->count && release) release(list->slots[index]);
    return strlist_remove(list, index);
}

void* strlist_get(const strlist* list, uint32_t index) {
    return list && index < list->capacity ? list->slots[index] : nullptr;
}

uint32_t strlist_count(const strlist* list) { return list ? list->count : 0; }

int strlist_grow(strlist* list, int delta) {
    if (!list) return -1;
    int64_t capacity = static_cast<int64_t>(list->capacity) + delta;
    if (capacity <= 0 && delta < 0) return -1;
    if (capacity > UINT32_MAX) return -1;
    return strlist_set_capacity(list, static_cast<uint32_t>(capacity));
}

int strlist_set_capacity(strlist* list, uint32_t n) {
    if (!list) return -1;
    if (n == list->capacity) return 0;
    // Shrinking below count would drop elements the holder still owns.
    if (n < list->count) return -1;
    return resize(list, n);
}

int strlist_clear(strlist* list) {
    if (!list) return -1;
    for (uint32_t i = 0; i < list->count; ++i) list->slots[i] = nullptr;
    list->count = 0;
    return 0;
}
