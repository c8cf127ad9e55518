// Fixed-unit memory pools. A pool hands out units of one size from a chain
// of blocks; the free units of a block form a list threaded through the
// units themselves, so a unit costs exactly its size.
#pragma once

#include <cstdint>
#include <cstdio>

// The word of the pools and of the memory manager above them: units, block
// data areas and the trace header are counted in words. It is as wide as a
// pointer (4 bytes on 32-bit hosts) so that everything stored in a unit is
// aligned on any host.
typedef intptr_t pmm_word;
constexpr int32_t PMM_WORD_BYTES = static_cast<int32_t>(sizeof(pmm_word));

// Called with an error code: 0 damaged free list or a pointer inside a block
// that is not a unit, 1 an overflow block cannot be allocated, 2 the pool
// record cannot be allocated, 3 no free unit and the pool cannot grow,
// 4 null pool.
typedef void (*pmm_handler)(int code);

enum pmm_block_flag : uint32_t {
    PMM_RELEASE_EMPTY = 1,  // release the block when its last unit comes back
    PMM_FIXED_SIZE = 2,     // only reported by the statistics
};

// A block, followed directly by its data area of `words` words.
struct pmm_block {
    pmm_block* next;
    uint32_t flags;      // pmm_block_flag bits
    int32_t words;       // size of the data area: units * unit_words
    int32_t in_use;      // words handed out
    int32_t free_index;  // word index of the first free unit, -1 when full
};

struct pmm_pool {
    int32_t unit_words;  // at least 2: a free unit holds a link and a marker
    int32_t overflow;    // units per block added when full; <= 0: cannot grow
    pmm_block* blocks;   // newest first; null while the pool has none
    uint64_t unit_test;  // 2^64 / unit_words rounded up: tells unit starts apart
};

// A free unit: its first word links to the next free unit (a word index,
// -1 for the last), its second word holds unit_words as a marker that lets
// pmm_alloc notice a free list overwritten by a stray write.
constexpr int PMM_LINK = 0;
constexpr int PMM_MARKER = 1;

// Results of pmm_free besides 0 (released).
constexpr int PMM_NOT_IN_POOL = -1;  // the pointer lies in none of the blocks
constexpr int PMM_NOT_A_UNIT = -2;   // inside a block, but not at a unit start

void pmm_set_handler(pmm_handler handler);

pmm_pool* pmm_create(uint32_t byte_size, int32_t initial_units, int32_t overflow_units);
pmm_block* pmm_new_block(int32_t units, int32_t unit_words);
inline void* pmm_alloc(pmm_pool* pool);
void* pmm_alloc_zero(pmm_pool* pool);
inline int pmm_free(pmm_pool* pool, void* unit);
void pmm_set_overflow(pmm_pool* pool, int32_t n);
int pmm_destroy(pmm_pool* pool);
void pmm_stats(const pmm_pool* pool, FILE* out, int verbose);

// The data area of a block.
inline pmm_word* pmm_block_data(pmm_block* block) {
    return reinterpret_cast<pmm_word*>(block + 1);
}

// ---- taking and giving back units -------------------------------------------
// Defined here so that they are inlined into the memory manager's entry
// points: together they are the whole cost of a pooled allocation. The rare
// paths stay out of line.

void pmm_raise(int code);  // calls the installed handler, if any
void* pmm_alloc_from_new_block(pmm_pool* pool);
void pmm_release_block(pmm_pool* pool, pmm_block* prev, pmm_block* block);

// The first free unit of the first block that has one; null when all are full.
inline void* pmm_take_unit(pmm_pool* pool) {
    for (pmm_block* block = pool->blocks; block; block = block->next) {
        if (static_cast<uint32_t>(block->free_index) >= static_cast<uint32_t>(block->words))
            continue;
        pmm_word* unit = pmm_block_data(block) + block->free_index;
        if (unit[PMM_MARKER] != pool->unit_words) {
            pmm_raise(0);
            continue;
        }
        block->free_index = static_cast<int32_t>(unit[PMM_LINK]);
        block->in_use += pool->unit_words;
        return unit;
    }
    return nullptr;
}

inline void* pmm_alloc(pmm_pool* pool) {
    if (!pool) {
        pmm_raise(4);
        return nullptr;
    }
    if (void* unit = pmm_take_unit(pool)) return unit;
    return pmm_alloc_from_new_block(pool);
}

// Whether a word index inside a block is the start of a unit, that is a
// multiple of unit_words, without a division: for 32-bit n, d divides n
// exactly when n * ceil(2^64 / d), taken modulo 2^64, is below ceil(2^64 / d).
inline bool pmm_starts_unit(const pmm_pool* pool, uint32_t index) {
    return index * pool->unit_test < pool->unit_test;
}

inline int pmm_free(pmm_pool* pool, void* unit) {
    if (!pool) {
        pmm_raise(4);
        return -1;
    }
    // Address arithmetic on integers: the pointer may belong to no block.
    auto address = reinterpret_cast<uintptr_t>(unit);
    pmm_block* prev = nullptr;
    for (pmm_block* block = pool->blocks; block; prev = block, block = block->next) {
        auto data = reinterpret_cast<uintptr_t>(pmm_block_data(block));
        if (address < data) continue;
        uintptr_t offset = address - data;
        uintptr_t index = offset / sizeof(pmm_word);
        if (index >= static_cast<uintptr_t>(block->words)) continue;
        // Inside this block: only the start of a unit may come back.
        if (offset % sizeof(pmm_word) != 0 ||
            !pmm_starts_unit(pool, static_cast<uint32_t>(index))) {
            pmm_raise(0);
            return PMM_NOT_A_UNIT;
        }
        pmm_word* freed = pmm_block_data(block) + index;
        freed[PMM_LINK] = block->free_index;
        freed[PMM_MARKER] = pool->unit_words;
        block->free_index = static_cast<int32_t>(index);
        block->in_use -= pool->unit_words;
        if (block->in_use == 0 && (block->flags & PMM_RELEASE_EMPTY))
            pmm_release_block(pool, prev, block);
        return 0;
    }
    return PMM_NOT_IN_POOL;
}
