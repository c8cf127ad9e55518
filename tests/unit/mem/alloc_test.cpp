/*
 * Checks which requests the mmi allocator serves from a pool of fixed-size units, which go to the
 * heap, and how it answers bad calls. A size is rounded first, and the rounded size selects the
 * pool. Callers of mmi_alloc give the size again to mmi_free, while mmi_malloc blocks are released
 * without one. Failures return null or -1 and leave a number in mmi_codes, which the tests compare
 * as a whole, so an extra or missing report fails as well. Most tests start with mmi_init, which
 * sets up the pools for 8 and 80 bytes.
 */
#include <cstring>

#include "mem_fixture.h"

namespace {

TEST_F(MemTest, RoundingToWholeWordsWithEightAtLeast) {
    struct row {
        int32_t size;
        int64_t rounded;
    };
    // W is the word size in bytes. With W = 8, 9 becomes 16, 77 becomes 80 and 81 becomes 88; 0
    // and 1 are raised to the minimum of 8.
    const row rows[] = {{0, 8}, {1, 8}, {8, 8}, {9, 8 + W}, {77, 80}, {80, 80}, {81, 80 + W}, {1001, 1000 + W}};
    for (const row& r : rows) EXPECT_EQ(mmi_rounded_size(r.size), r.rounded) << r.size;

    // Switching tracing on makes every block one word larger for its serial number, so with W = 8
    // a request for 0 now takes 16.
    mmi_leak();
    for (const row& r : rows) EXPECT_EQ(mmi_rounded_size(r.size), r.rounded + W) << r.size << " traced";
}

TEST_F(MemTest, EnginePoolsServeTheirRoundedSizes) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    pmm_pool* big = pool_of(80);
    pmm_pool* small = pool_of(8);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(pool_of(12), nullptr);

    void* p80 = mmi_alloc(80);
    void* p77 = mmi_alloc(77);
    void* p0 = mmi_alloc(0);
    // 12 rounds up to 12 or 16 depending on the word size. Neither has a pool, so this block comes
    // from the heap.
    void* p12 = mmi_alloc(12);
    EXPECT_TRUE(in_pool(big, p80));
    EXPECT_TRUE(in_pool(big, p77));
    EXPECT_TRUE(in_pool(small, p0));
    EXPECT_FALSE(in_pool(big, p12) || in_pool(small, p12));
    EXPECT_EQ(units_in_use(big), 2);
    EXPECT_EQ(units_in_use(small), 1);

    std::memset(p80, 0x5a, 80);  // the whole unit is the caller's
    EXPECT_EQ(mmi_free(p80, 80), 0);
    EXPECT_EQ(mmi_free(p77, 77), 0);
    EXPECT_EQ(mmi_free(p12, 12), 0);
    EXPECT_EQ(units_in_use(big), 0);
    EXPECT_EQ(mmi_free(p0, 0), -1);  // size 0 is a bad argument on release
    // The refused call released nothing, so the unit is still in use. It goes back under the size
    // that 0 was rounded to.
    EXPECT_EQ(mmi_free(p0, 8), 0);
    EXPECT_EQ(mmi_codes, std::vector<int>{2});
}

TEST_F(MemTest, OverflowBlockComesAndGoesInitialBlockStays) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    pmm_pool* pool = pool_of(80);
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(mmi_alloc(80));
    EXPECT_EQ(block_count(pool), 1);
    // -1 marks a block with no free unit: the initial 100 are all taken.
    EXPECT_EQ(pool->blocks->free_index, -1);

    blocks.push_back(mmi_alloc(80));  // the 101st
    ASSERT_EQ(block_count(pool), 2);
    // The new block is put at the head of the list and holds the overflow count of 50 units. Only
    // it carries PMM_RELEASE_EMPTY, so only it disappears when its last unit comes back.
    EXPECT_EQ(pool->blocks->words, 50 * pool->unit_words);
    EXPECT_EQ(pool->blocks->flags, PMM_RELEASE_EMPTY | PMM_FIXED_SIZE);
    EXPECT_EQ(pool->blocks->next->flags, PMM_FIXED_SIZE);

    EXPECT_EQ(mmi_free(blocks.back(), 80), 0);
    // Dropped from the list so that the loop below does not release it a second time.
    blocks.pop_back();
    EXPECT_EQ(block_count(pool), 1);

    for (void* p : blocks) EXPECT_EQ(mmi_free(p, 80), 0);
    EXPECT_EQ(block_count(pool), 1);
    EXPECT_EQ(units_in_use(pool), 0);
    EXPECT_TRUE(mmi_codes.empty());
}

TEST_F(MemTest, BlockOlderThanItsPoolGoesBackToTheHeap) {
    // Allocated while no pool for 80 existed. Its size alone would later point to the pool, so the
    // release has to go by the address.
    void* early = mmi_alloc(80);
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    void* pooled = mmi_alloc(80);
    EXPECT_EQ(mmi_free(early, 80), 0);  // a wrong release would show under the sanitizers
    EXPECT_EQ(units_in_use(pool_of(80)), 1);
    EXPECT_EQ(mmi_free(pooled, 80), 0);
    EXPECT_TRUE(mmi_codes.empty());
}

TEST_F(MemTest, BadArgumentsGiveCodeTwo) {
    int dummy = 0;
    EXPECT_EQ(mmi_alloc(-1), nullptr);
    EXPECT_EQ(mmi_free(nullptr, 8), -1);
    EXPECT_EQ(mmi_free(&dummy, 0), -1);
    EXPECT_EQ(mmi_free(&dummy, -4), -1);
    EXPECT_EQ(mmi_pool(-1, 10, 10), -1);
    EXPECT_EQ(mmi_malloc_free(nullptr), -1);
    EXPECT_EQ(mmi_malloc(-1), nullptr);
    // One code for each of the seven calls above, so none was reported twice or passed over.
    EXPECT_EQ(mmi_codes, (std::vector<int>{2, 2, 2, 2, 2, 2, 2}));
}

TEST_F(MemTest, ReleaseSizeOutsideTheSizesAllocatedGivesCodeFive) {
    int dummy = 0;
    EXPECT_EQ(mmi_free(&dummy, 8), -1);  // nothing allocated yet
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    void* p = mmi_alloc(80);
    void* q = mmi_alloc(20);
    EXPECT_EQ(mmi_free(p, 200), -1);  // above the largest
    // The pool for 8 exists, but nothing of that size was allocated. The limits follow the
    // allocations made, here 20 and 80, and not the pools defined.
    EXPECT_EQ(mmi_free(q, 8), -1);    // below the smallest
    EXPECT_EQ(mmi_codes, (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(units_in_use(pool_of(80)), 1);  // nothing was released
    EXPECT_EQ(mmi_free(p, 80), 0);
    EXPECT_EQ(mmi_free(q, 20), 0);
}

TEST_F(MemTest, PoolThatCannotGiveGivesCodeOne) {
    // No initial units and no overflow, so the pool can never provide one. The request then fails
    // and does not fall back to the heap; the pool reports its code 3 and the allocator its own
    // code 1.
    ASSERT_EQ(mmi_pool(40, 0, 0), 0);
    EXPECT_EQ(mmi_alloc(40), nullptr);
    EXPECT_EQ(mmi_codes, std::vector<int>{1});
    EXPECT_EQ(pmm_codes, std::vector<int>{3});
}

TEST_F(MemTest, PoolDefinedTwiceRaisesOnlyItsOverflow) {
    ASSERT_EQ(mmi_pool(24, 2, 5), 0);
    pmm_pool* pool = pool_of(24);
    // The second definition keeps the existing pool and its two initial units, ignoring the 99. An
    // overflow of 3 is below the present 5 and changes nothing, while 7 below raises it.
    ASSERT_EQ(mmi_pool(24, 99, 3), 0);
    EXPECT_EQ(pool_of(24), pool);
    EXPECT_EQ(pool->overflow, 5);
    ASSERT_EQ(mmi_pool(24, 99, 7), 0);
    EXPECT_EQ(pool->overflow, 7);
    EXPECT_EQ(block_count(pool), 1);
    EXPECT_EQ(pool->blocks->words, 2 * pool->unit_words);
}

TEST_F(MemTest, ZeroedBlocksFromReusedUnits) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    auto* dirty = static_cast<unsigned char*>(mmi_alloc(80));
    std::memset(dirty, 0xff, 80);
    mmi_free(dirty, 80);
    auto* clean = static_cast<unsigned char*>(mmi_alloc_zero(80));
    // If another unit came back, its zeros would prove nothing, so the test stops here.
    ASSERT_EQ(clean, dirty);  // the same unit again
    for (int i = 0; i < 80; ++i) EXPECT_EQ(clean[i], 0) << i;
    mmi_free(clean, 80);
}

TEST_F(MemTest, SelfSizedBlocksKeepTheirSize) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    for (int32_t size : {0, 1, 7, 8, 40, 70, 72, 1000}) {
        auto* p = static_cast<unsigned char*>(mmi_malloc_zero(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % W, 0u);
        for (int32_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0);
        // Every byte the caller owns is overwritten. The release that follows still has to find
        // the size, so it cannot be kept inside that range.
        std::memset(p, 0xee, static_cast<std::size_t>(size));
        EXPECT_EQ(mmi_malloc_free(p), 0) << size;
        void* q = mmi_malloc(size);
        EXPECT_EQ(mmi_malloc_free(q), 0) << size;
    }
    EXPECT_EQ(units_in_use(pool_of(80)), 0);
    EXPECT_EQ(units_in_use(pool_of(8)), 0);
    EXPECT_TRUE(mmi_codes.empty());
}

TEST_F(MemTest, ExitReleasesEveryClass) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    mmi_alloc(80);  // still in its pool when the pools go
    // A unit still in use does not make the exit fail; it goes away with its pool.
    EXPECT_EQ(mmi_exit(), 0);
    EXPECT_EQ(pool_of(80), nullptr);
    EXPECT_EQ(pool_of(8), nullptr);
    // With no size class left, the statistics have no line to print.
    EXPECT_EQ(printed([](FILE* out) { mmi_stats(out); }), "");
}

}  // namespace
