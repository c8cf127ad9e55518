// strlist: growth, storing, inserting and removing slots, copying,
// searching, sorting and releasing the elements. A new list is one block of
// the memory manager, the record followed by the slots asked for; a slot
// array that growth moves to is a block of its own, released with capacity
// * pointer size.
#include "support/strlist.h"

#include <cstddef>
#include <cstring>

#include "support/dstring.h"
#include "support/mmi.h"

namespace {

constexpr uint32_t MIN_STEP = 32;

int32_t slot_bytes(uint32_t slots) {
    return static_cast<int32_t>(slots * sizeof(void*));
}

void** first_slots(strlist* list) {
    return reinterpret_cast<void**>(list + 1);
}

int32_t block_size(uint32_t first_capacity) {
    return static_cast<int32_t>(sizeof(strlist)) + slot_bytes(first_capacity);
}

// Releases the slot array unless it is the first one, which goes with the
// record.
void release_slots(strlist* list) {
    if (list->slots != nullptr && list->slots != first_slots(list)) {
        mmi_free(list->slots, slot_bytes(list->capacity));
    }
}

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
    release_slots(list);
    list->slots = slots;
    list->capacity = n;
    return 0;
}

}  // namespace

strlist* strlist_new(uint32_t capacity) {
    if (capacity > (INT32_MAX - sizeof(strlist)) / sizeof(void*)) return nullptr;
    auto* list = static_cast<strlist*>(mmi_alloc(block_size(capacity)));
    if (!list) return nullptr;
    *list = strlist{capacity, 0, capacity > 0 ? first_slots(list) : nullptr, capacity};
    for (uint32_t i = 0; i < capacity; ++i) list->slots[i] = nullptr;
    return list;
}

int strlist_free(strlist* list) {
    if (!list) return -1;
    release_slots(list);
    mmi_free(list, block_size(list->first_capacity));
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

int strlist_add(strlist* list, void* element) {
    return list ? strlist_put(list, list->count, element) : -1;
}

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
    std::memmove(list->slots + index, list->slots + index + 1,
                 (list->count - index - 1) * sizeof(void*));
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

uint32_t strlist_count(const strlist* list) {
    return list ? list->count : 0;
}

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

// Copying one list into another, as it is or without its null slots,
// optionally transforming each element on the way.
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
            if (void* element = dst->slots[i])
                dst->slots[kept++] = transform ? transform(element) : element;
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
        if (void* element = src->slots[i])
            dst->slots[kept++] = transform ? transform(element) : element;
    dst->count = kept;
    return 0;
}

// Release function for lists whose elements are dstrings.
void strlist_release_dstring(void* element) {
    dstring_free(static_cast<dstring*>(element));
}

// Looking through a list: by pointer, by key, and visiting every element.
int strlist_index_of(const strlist* list, const void* element) {
    if (!list) return -1;
    for (uint32_t i = list->count; i-- > 0;)
        if (list->slots[i] == element) return static_cast<int>(i);
    return -1;
}

int strlist_find(const strlist* list, const void* key, strlist_match_fn compare) {
    if (!list || !compare) return -1;
    // From the end: the highest matching index wins.
    for (uint32_t i = list->count; i-- > 0;)
        if (compare(list->slots[i], key) == 0) return static_cast<int>(i);
    return -1;
}

void strlist_for_each(const strlist* list, strlist_visit_fn visit) {
    if (!list || !visit) return;
    uint32_t count = list->count;
    // The visit may change the list; slots are read afresh each time.
    for (uint32_t i = 0; i < count; ++i) visit(strlist_get(list, i));
}

// Sorting the elements of a list: an exchange sort for short lists, the
// quicksort over the slot array for longer ones.
namespace {

constexpr uint32_t QUICKSORT_FROM = 15;

// array_sort hands over pointers to slots; the list's comparison takes the
// elements. The comparison of the sort in progress is kept here (saved and
// restored, so a comparison may itself sort a list).
strlist_compare_fn element_compare = nullptr;

int compare_slots(const void* a, const void* b) {
    return element_compare(*static_cast<void* const*>(a), *static_cast<void* const*>(b));
}

void exchange_sort(void** slots, uint32_t count, strlist_compare_fn compare) {
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = i + 1; j < count; ++j)
            if (compare(slots[i], slots[j]) > 0) {
                void* kept = slots[i];
                slots[i] = slots[j];
                slots[j] = kept;
            }
}

}  // namespace

void strlist_sort(strlist* list, strlist_compare_fn compare) {
    if (!list || !compare || list->count < 2) return;
    if (list->count < QUICKSORT_FROM) {
        exchange_sort(list->slots, list->count, compare);
        return;
    }
    strlist_compare_fn outer = element_compare;
    element_compare = compare;
    array_sort(list->slots, list->count, sizeof(void*), compare_slots);
    element_compare = outer;
}

// In-place quicksort of an array of fixed-size elements, the middle element
// serving as the pivot.
namespace {

void swap_bytes(unsigned char* a, unsigned char* b, std::size_t size) {
    if (a == b) return;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char kept = a[i];
        a[i] = b[i];
        b[i] = kept;
    }
}

}  // namespace

void array_sort(void* base, uint32_t n, std::size_t element_size, array_compare_fn compare) {
    auto* first = static_cast<unsigned char*>(base);
    while (n > 1) {
        auto at = [&](uint32_t i) { return first + i * element_size; };
        swap_bytes(first, at(n / 2), element_size);
        uint32_t last = 0;
        for (uint32_t i = 1; i < n; ++i)
            if (compare(at(i), first) < 0) swap_bytes(at(++last), at(i), element_size);
        swap_bytes(first, at(last), element_size);
        // The two parts are independent, so sorting the smaller one by
        // recursion and the larger one in this loop gives the same result
        // while bounding the stack depth by log n.
        uint32_t below = last;
        uint32_t above = n - last - 1;
        if (below <= above) {
            array_sort(first, below, element_size, compare);
            first = at(last + 1);
            n = above;
        } else {
            array_sort(at(last + 1), above, element_size, compare);
            n = below;
        }
    }
}
