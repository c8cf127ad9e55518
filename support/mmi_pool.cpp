// Size classes: definition of pools, tear-down and the per-class statistics.
#include "support/mmi_state.h"

#include <cstdlib>

// Each size class ties a rounded size to one pool and hangs in a bucket chosen by that size modulo
// MMI_BUCKETS. mmi_init feeds a table through mmi_pool, mmi_stats walks the buckets and mmi_exit
// empties them. Tracing has to be settled before the first definition, because a class's rounded
// size then includes the header word.
int mmi_pool(int32_t size, int32_t initial_units, int32_t overflow_units) {
    // From now on tracing can no longer be switched on (mmi_leak).
    mmi_state.pools_defined = 1;
    if (size < 0) {
        mmi_raise(2);
        return -1;
    }
    uint32_t rounded = mmi_round(size);
    // With 8-byte words and tracing off, sizes 9 and 16 both round to 16 and share a class. A
    // repeated definition ignores initial_units and can only raise the overflow count.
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
    // A failed entry does not end the loop: the later classes are still defined.
    for (int16_t i = 0; i < count; ++i)
        if (mmi_pool(table[i].size, table[i].initial_units, table[i].overflow_units) != 0) result = -1;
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
    // While tracing, cls->size includes the header word, so it is subtracted to print the caller's
    // size.
    long header = mmi_state.tracing ? PMM_WORD_BYTES : 0;
    for (const mmi_class* head : mmi_state.buckets)
        for (const mmi_class* cls = head; cls; cls = cls->next) {
            std::fprintf(out, "MMI Size: %5ld  ", static_cast<long>(cls->size) - header);
            pmm_stats(cls->pool, out, 0);
        }
}
