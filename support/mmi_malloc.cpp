// Self-sized blocks on top of the sized entry points: the block's total size
// is kept in the word before the caller's bytes.
#include "support/mmi_state.h"

#include <cstring>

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

void* mmi_malloc(int32_t size) { return self_sized(size, false); }

void* mmi_malloc_zero(int32_t size) { return self_sized(size, true); }

int mmi_malloc_free(void* block) {
    if (!block) {
        mmi_raise(2);
        return -1;
    }
    pmm_word* start = static_cast<pmm_word*>(block) - 1;
    return mmi_free(start, static_cast<int32_t>(start[0]));
}
