// Pools of fixed-size units: creating and destroying pools and blocks, the
// rare paths of taking and giving back units, and the pools' statistics.
#include "support/pmm.h"

#include <cstdlib>
#include <cstring>

// Builds and tears down the pools that pmm_alloc and pmm_free in the header work on. When
// pmm_alloc finds no free unit, pmm_alloc_from_new_block chains a fresh block in front and takes a
// unit from it; pmm_free gives emptied overflow blocks to pmm_release_block. All pools report
// errors through one shared handler.
static_assert(sizeof(pmm_block) % sizeof(pmm_word) == 0, "the data area must start on a word");

namespace {

pmm_handler pool_handler = nullptr;

}  // namespace

void pmm_raise(int code) {
    if (pool_handler) pool_handler(code);
}

// prev must be the block directly before this one in the chain, or null when the block is the
// head; otherwise the unlinking would drop other blocks or leave a dangling link.
void pmm_release_block(pmm_pool* pool, pmm_block* prev, pmm_block* block) {
    if (prev)
        prev->next = block->next;
    else
        pool->blocks = block->next;
    std::free(block);
}

void pmm_set_handler(pmm_handler handler) {
    pool_handler = handler;
}

pmm_block* pmm_new_block(int32_t units, int32_t unit_words) {
    if (units <= 0 || unit_words < 2) return nullptr;
    // The product is formed in 64 bits so that it can be checked before it is narrowed to the
    // block's 32-bit word counts.
    int64_t words = static_cast<int64_t>(units) * unit_words;
    if (words > INT32_MAX) return nullptr;
    uint64_t bytes = sizeof(pmm_block) + static_cast<uint64_t>(words) * sizeof(pmm_word);
    if (bytes > SIZE_MAX) return nullptr;
    auto* block = static_cast<pmm_block*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (!block) return nullptr;
    block->next = nullptr;
    block->flags = PMM_RELEASE_EMPTY | PMM_FIXED_SIZE;
    block->words = static_cast<int32_t>(words);
    block->in_use = 0;
    block->free_index = 0;
    pmm_word* data = pmm_block_data(block);
    for (int32_t i = 0; i < units; ++i) {
        pmm_word* unit = data + static_cast<int64_t>(i) * unit_words;
        // Links are word indexes, not unit numbers: three units of 4 words start at 0, 4 and 8 and
        // hold the links 4, 8 and -1.
        unit[PMM_LINK] = i + 1 < units ? static_cast<pmm_word>(i + 1) * unit_words : -1;
        unit[PMM_MARKER] = unit_words;
    }
    return block;
}

pmm_pool* pmm_create(uint32_t byte_size, int32_t initial_units, int32_t overflow_units) {
    auto* pool = static_cast<pmm_pool*>(std::malloc(sizeof(pmm_pool)));
    if (!pool) {
        pmm_raise(2);
        return nullptr;
    }
    uint32_t words = byte_size / sizeof(pmm_word) + (byte_size % sizeof(pmm_word) != 0);
    // A free unit must hold both its link and its marker, so even a tiny size takes two words.
    // This also keeps unit_test from wrapping to 0, as it would for one word.
    pool->unit_words = words < 2 ? 2 : static_cast<int32_t>(words);
    // For 4-word units this is 2^62. Index 8 times it wraps to 0, below 2^62, and passes as a unit
    // start; index 6 wraps to 2^63 and is refused.
    pool->unit_test = UINT64_MAX / static_cast<uint64_t>(pool->unit_words) + 1;
    pool->overflow = overflow_units;
    pool->blocks = nullptr;
    if (initial_units > 0) {
        // The initial block stays for the life of the pool, even when empty.
        pool->blocks = pmm_new_block(initial_units, pool->unit_words);
        if (!pool->blocks) {
            std::free(pool);
            pmm_raise(2);
            return nullptr;
        }
        pool->blocks->flags &= ~PMM_RELEASE_EMPTY;
    }
    return pool;
}

void* pmm_alloc_from_new_block(pmm_pool* pool) {
    if (pool->overflow <= 0) {
        pmm_raise(3);
        return nullptr;
    }
    pmm_block* block = pmm_new_block(pool->overflow, pool->unit_words);
    if (!block) {
        pmm_raise(1);
        return nullptr;
    }
    // At the head of the chain, the new block is the first one pmm_take_unit looks at.
    block->next = pool->blocks;
    pool->blocks = block;
    return pmm_take_unit(pool);
}

void* pmm_alloc_zero(pmm_pool* pool) {
    void* unit = pmm_alloc(pool);
    // The whole unit is cleared, including the link and marker left from its time on the free
    // list.
    if (unit) std::memset(unit, 0, static_cast<std::size_t>(pool->unit_words) * sizeof(pmm_word));
    return unit;
}

// The count never shrinks, so blocks added later are at least as large as before; a pool that
// could not grow becomes able to.
void pmm_set_overflow(pmm_pool* pool, int32_t n) {
    if (pool && n > 0 && pool->overflow < n) pool->overflow = n;
}

// Blocks go even when units are still handed out, so pointers to those units are invalid
// afterwards.
int pmm_destroy(pmm_pool* pool) {
    if (!pool) return -1;
    while (pool->blocks) pmm_release_block(pool, nullptr, pool->blocks);
    std::free(pool);
    return 0;
}

// Statistics of a pool: the summary line, and with the verbose flag the unit
// size, the overflow count and every block.
void pmm_stats(const pmm_pool* pool, FILE* out, int verbose) {
    if (!out) out = stdout;
    if (!pool) {
        std::fputs("PMM_NO_POOL\n", out);
        return;
    }
    if (verbose) {
        std::fprintf(out, "alloc_size: %ld\n", static_cast<long>(pool->unit_words));
        std::fprintf(out, "oflow     : %ld\n", static_cast<long>(pool->overflow));
        if (!pool->blocks) std::fputs("block     : NULL\n", out);
    }
    long units = 0;
    long blocks = 0;
    for (const pmm_block* block = pool->blocks; block; block = block->next) {
        // in_use counts words: 12 words in use with 4-word units are 3 units.
        units += block->in_use / pool->unit_words;
        ++blocks;
        if (!verbose) continue;
        std::fprintf(out, "block     : del_empty  %d\n", (block->flags & PMM_RELEASE_EMPTY) != 0);
        std::fprintf(out, "            fixed_size %d\n", (block->flags & PMM_FIXED_SIZE) != 0);
        std::fprintf(out, "            units      %ld\n", static_cast<long>(block->words));
        std::fprintf(out, "            allocated  %ld\n", static_cast<long>(block->in_use));
        std::fprintf(out, "            free       %ld\n", static_cast<long>(block->free_index));
    }
    std::fprintf(out, "Allocated %5ld (in %ld blocks)\n", units, blocks);
}
