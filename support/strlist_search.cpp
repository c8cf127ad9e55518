// Looking through a list: by pointer, by key, and visiting every element.
#include "support/strlist.h"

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
