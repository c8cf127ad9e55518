// Statistics of a pool: the summary line, and with the verbose flag the unit
// size, the overflow count and every block.
#include "support/pmm.h"

// Makes one pass over the block list, which both prints the details and adds up the totals, and
// changes nothing in the pool.
void pmm_stats(const pmm_pool* pool, FILE* out, int verbose) {
    if (!out) out = stdout;
    if (!pool) {
        std::fputs("PMM_NO_POOL\n", out);
        return;
    }
    if (verbose) {
        // The casts make each argument match %ld whatever the field's own integer type.
        std::fprintf(out, "alloc_size: %ld\n", static_cast<long>(pool->unit_words));
        std::fprintf(out, "oflow     : %ld\n", static_cast<long>(pool->overflow));
        if (!pool->blocks) std::fputs("block     : NULL\n", out);
    }
    long units = 0;
    long blocks = 0;
    for (const pmm_block* block = pool->blocks; block; block = block->next) {
        // Division is per block and drops any remainder: in_use 12 with unit_words 4 adds 3.
        // unit_words must be nonzero once the pool has a block.
        units += block->in_use / pool->unit_words;
        ++blocks;
        // Comes after the additions, so the summary counts every block in either mode.
        if (!verbose) continue;
        std::fprintf(out, "block     : del_empty  %d\n", (block->flags & PMM_RELEASE_EMPTY) != 0);
        std::fprintf(out, "            fixed_size %d\n", (block->flags & PMM_FIXED_SIZE) != 0);
        std::fprintf(out, "            units      %ld\n", static_cast<long>(block->words));
        std::fprintf(out, "            allocated  %ld\n", static_cast<long>(block->in_use));
        std::fprintf(out, "            free       %ld\n", static_cast<long>(block->free_index));
    }
    std::fprintf(out, "Allocated %5ld (in %ld blocks)\n", units, blocks);
}
