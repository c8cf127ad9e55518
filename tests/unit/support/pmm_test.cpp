/*
 * Tests a pool allocator that cuts blocks into equal units of whole words, and the manager that
 * serves sizes from such pools. An allocation takes a unit from the free list threaded through a
 * block; when no block can serve it, the pool adds an overflow block, or yields null if its
 * overflow count is 0. Errors show in return values and, for many of them, as codes collected in
 * pmm_codes, which is compared whole, so an unexpected extra report fails a test too. Several
 * tests read pool and block fields directly and so depend on their layout.
 */
#include <cstring>

#include "tests/unit/support/mmi_fixture.h"

namespace {

using PoolLayer = MemoryManager;

TEST_F(PoolLayer, NewBlockThreadsItsUnitsInAscendingOrder) {
    pmm_block* block = pmm_new_block(4, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->words, 12);
    EXPECT_EQ(block->free_index, 0);
    EXPECT_EQ(block->in_use, 0);
    EXPECT_EQ(block->flags, PMM_RELEASE_EMPTY | PMM_FIXED_SIZE);
    const pmm_word* data = pmm_block_data(block);
    // A free unit starts with the word index of the next free unit, then a marker, here 3 like the
    // unit size. The links run 0, 3, 6, 9, and -1 ends the list.
    const pmm_word expected[] = {3, 3, 0, 6, 3, 0, 9, 3, 0, -1, 3, 0};
    for (int i = 0; i < 12; i += 3) {
        EXPECT_EQ(data[i], expected[i]) << "link of unit " << i / 3;
        EXPECT_EQ(data[i + 1], expected[i + 1]) << "marker of unit " << i / 3;
    }
    std::free(block);
    EXPECT_EQ(pmm_new_block(0, 3), nullptr);
}

// Sizes round up to whole words, with a floor of two because a free unit must hold its link and
// its marker. If W is 8, 80 bytes give 10 words and 81 give 11.
TEST_F(PoolLayer, UnitSizeInWordsAtLeastTwo) {
    const uint32_t sizes[] = {1, 8, 80, 81};
    const int32_t words[] = {2, 2, 80 / W, 80 / W + 1};
    for (int i = 0; i < 4; ++i) {
        pmm_pool* pool = pmm_create(sizes[i], 0, 0);
        EXPECT_EQ(pool->unit_words, words[i]) << sizes[i];
        pmm_destroy(pool);
    }
}

TEST_F(PoolLayer, UnitsAreHandedOutInOrderAndReusedLastFreedFirst) {
    pmm_pool* pool = pmm_create(2 * W, 3, 0);
    auto* a = static_cast<pmm_word*>(pmm_alloc(pool));
    auto* b = static_cast<pmm_word*>(pmm_alloc(pool));
    auto* c = static_cast<pmm_word*>(pmm_alloc(pool));
    EXPECT_EQ(a, pmm_block_data(pool->blocks));
    EXPECT_EQ(b, a + 2);
    EXPECT_EQ(c, a + 4);
    EXPECT_EQ(pool->blocks->free_index, -1);
    // All three units are out and the overflow count is 0, so the pool may not grow: null and code
    // 3.
    EXPECT_EQ(pmm_alloc(pool), nullptr);
    EXPECT_EQ(pmm_codes, std::vector<int>{3});

    EXPECT_EQ(pmm_free(pool, a), 0);
    EXPECT_EQ(pmm_free(pool, c), 0);
    // in_use counts words, not units: the one unit still out is two words long.
    EXPECT_EQ(pool->blocks->in_use, 2);
    EXPECT_EQ(pmm_alloc(pool), c);
    EXPECT_EQ(pmm_alloc(pool), a);
    pmm_destroy(pool);
}

TEST_F(PoolLayer, PoolWithoutInitialUnitsGrowsOnFirstUse) {
    pmm_pool* growing = pmm_create(16, 0, 4);
    EXPECT_EQ(growing->blocks, nullptr);
    void* unit = pmm_alloc(growing);
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(block_count(growing), 1);
    EXPECT_EQ(growing->blocks->flags, PMM_RELEASE_EMPTY | PMM_FIXED_SIZE);
    EXPECT_EQ(pmm_free(growing, unit), 0);
    // The unit's memory goes with its block, so the pointer must not be touched after this free.
    EXPECT_EQ(growing->blocks, nullptr);  // an overflow block goes when empty
    pmm_destroy(growing);

    pmm_pool* fixed = pmm_create(16, 0, 0);
    EXPECT_EQ(pmm_alloc(fixed), nullptr);
    pmm_destroy(fixed);
    EXPECT_EQ(pmm_codes, std::vector<int>{3});
}

TEST_F(PoolLayer, DamagedFreeListIsSkippedWithCodeZero) {
    pmm_pool* pool = pmm_create(4 * W, 2, 2);
    pmm_word* first = pmm_block_data(pool->blocks);
    first[1] = 12345;  // a stray write over the free unit's marker
    void* unit = pmm_alloc(pool);
    EXPECT_EQ(pmm_codes, std::vector<int>{0});
    // The second unit is still intact, but the damaged head makes the pool pass over the whole
    // block. The new block goes to the front of the list, which is why pool->blocks now leads to
    // it.
    EXPECT_EQ(block_count(pool), 2);  // served from a new overflow block
    EXPECT_EQ(unit, pmm_block_data(pool->blocks));
    pmm_free(pool, unit);
    pmm_destroy(pool);
}

TEST_F(PoolLayer, OnlyUnitStartsComeBack) {
    pmm_pool* pool = pmm_create(4 * W, 2, 0);
    auto* unit = static_cast<char*>(pmm_alloc(pool));
    int outside = 0;
    EXPECT_EQ(pmm_free(pool, unit + 1), PMM_NOT_A_UNIT);  // off a word
    EXPECT_EQ(pmm_free(pool, unit + W), PMM_NOT_A_UNIT);  // a word inside the unit
    EXPECT_EQ(pmm_free(pool, &outside), PMM_NOT_IN_POOL);
    // Only the two pointers into a block report code 0; the address outside is told by its return
    // value alone.
    EXPECT_EQ(pmm_codes, (std::vector<int>{0, 0}));
    // The refused frees changed nothing: one unit of four words is still out.
    EXPECT_EQ(pool->blocks->in_use, 4);
    EXPECT_EQ(pmm_free(pool, unit), 0);
    pmm_destroy(pool);
}

TEST_F(PoolLayer, UnitInsideAPoolBlockIsNeverHandedToTheHeap) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    auto* p = static_cast<char*>(mmi_alloc(80));
    EXPECT_EQ(mmi_free(p + W, 80), -1);
    EXPECT_EQ(pmm_codes, std::vector<int>{0});
    // The refused free left the unit allocated, so its true start can still be given back.
    EXPECT_EQ(mmi_free(p, 80), 0);
}

TEST_F(PoolLayer, FailuresOfTheLayerGiveTheirCodes) {
    EXPECT_EQ(pmm_alloc(nullptr), nullptr);
    int dummy = 0;
    EXPECT_EQ(pmm_free(nullptr, &dummy), -1);
    EXPECT_EQ(pmm_destroy(nullptr), -1);
    // Three calls on a null pool leave just two codes, so one of them reports nothing beyond its
    // return value.
    EXPECT_EQ(pmm_codes, (std::vector<int>{4, 4}));

    // Blocks too large to exist: the initial one fails the pool, an
    // overflow one fails the allocation.
    pmm_codes.clear();
    EXPECT_EQ(pmm_create(80, INT32_MAX, 0), nullptr);
    // Creation succeeds because no overflow block is made until the first allocation, which then
    // fails with code 1.
    pmm_pool* pool = pmm_create(80, 0, INT32_MAX);
    EXPECT_EQ(pmm_alloc(pool), nullptr);
    EXPECT_EQ(pmm_codes, (std::vector<int>{2, 1}));
    pmm_destroy(pool);
}

TEST_F(PoolLayer, OverflowOnlyRises) {
    pmm_pool* pool = pmm_create(16, 0, 5);
    pmm_set_overflow(pool, 3);
    EXPECT_EQ(pool->overflow, 5);
    pmm_set_overflow(pool, -1);
    EXPECT_EQ(pool->overflow, 5);
    pmm_set_overflow(pool, 9);
    EXPECT_EQ(pool->overflow, 9);
    pmm_destroy(pool);
}

TEST_F(PoolLayer, VerboseStatisticsDescribeEveryBlock) {
    pmm_pool* pool = pmm_create(80, 2, 1);
    // Braced initialisers run left to right, so the first two units come from the initial block
    // and the third from the overflow block. That newer block is listed first, and it alone has
    // del_empty set.
    void* units[3] = {pmm_alloc(pool), pmm_alloc(pool), pmm_alloc(pool)};
    const std::string u = std::to_string(80 / W);
    // The units and allocated lines count words, while the last line counts units handed out: 3 in
    // 2 blocks.
    EXPECT_EQ(printed([&](FILE* out) { pmm_stats(pool, out, 1); }),
              "alloc_size: " + u +
                  "\n"
                  "oflow     : 1\n"
                  "block     : del_empty  1\n"
                  "            fixed_size 1\n"
                  "            units      " +
                  u +
                  "\n"
                  "            allocated  " +
                  u +
                  "\n"
                  "            free       -1\n"
                  "block     : del_empty  0\n"
                  "            fixed_size 1\n"
                  "            units      " +
                  std::to_string(2 * 80 / W) +
                  "\n"
                  "            allocated  " +
                  std::to_string(2 * 80 / W) +
                  "\n"
                  "            free       -1\n"
                  "Allocated     3 (in 2 blocks)\n");
    pmm_free(pool, units[0]);
    EXPECT_EQ(printed([&](FILE* out) { pmm_stats(pool, out, 0); }),
              "Allocated     2 (in 2 blocks)\n");
    pmm_free(pool, units[1]);
    pmm_free(pool, units[2]);
    pmm_destroy(pool);

    pmm_pool* empty = pmm_create(8, 0, 0);
    EXPECT_EQ(printed([&](FILE* out) { pmm_stats(empty, out, 1); }),
              "alloc_size: 2\noflow     : 0\nblock     : NULL\nAllocated     0 (in 0 blocks)\n");
    pmm_destroy(empty);
    EXPECT_EQ(printed([](FILE* out) { pmm_stats(nullptr, out, 1); }), "PMM_NO_POOL\n");
}

TEST_F(PoolLayer, ManagerStatisticsListClassesByBucket) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    // 80 + 8 * 511 is 4168. Being chained in front, it is printed before 80, so the listing is not
    // sorted by size.
    ASSERT_EQ(mmi_pool(80 + 8 * 511, 1, 0), 0);  // shares the bucket of 80, chained in front
    void* p = mmi_alloc(80);
    EXPECT_EQ(printed([](FILE* out) { mmi_stats(out); }),
              "MMI Size:     8  Allocated     0 (in 1 blocks)\n"
              "MMI Size:  4168  Allocated     0 (in 1 blocks)\n"
              "MMI Size:    80  Allocated     1 (in 1 blocks)\n");
    mmi_free(p, 80);
}

}  // namespace
