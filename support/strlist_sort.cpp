// Sorting the elements of a list: an exchange sort for short lists, the
// quicksort over the slot array for longer ones.
#include "support/strlist.h"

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
