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
};

// Results of pmm_free besides 0 (released).
constexpr int PMM_NOT_IN_POOL = -1;  // the pointer lies in none of the blocks
constexpr int PMM_NOT_A_UNIT = -2;   // inside a block, but not at a unit start

void pmm_set_handler(pmm_handler handler);

pmm_pool* pmm_create(uint32_t byte_size, int32_t initial_units, int32_t overflow_units);
pmm_block* pmm_new_block(int32_t units, int32_t unit_words);
void* pmm_alloc(pmm_pool* pool);
void* pmm_alloc_zero(pmm_pool* pool);
int pmm_free(pmm_pool* pool, void* unit);
void pmm_set_overflow(pmm_pool* pool, int32_t n);
int pmm_destroy(pmm_pool* pool);
void pmm_stats(const pmm_pool* pool, FILE* out, int verbose);

// The data area of a block.
inline pmm_word* pmm_block_data(pmm_block* block) { return reinterpret_cast<pmm_word*>(block + 1); }
