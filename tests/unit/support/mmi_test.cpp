// The memory manager: sized and self-sized allocation on the pools of the
// size classes, and the leak tracer with its file.
#include "support/mmi.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/unit/support/mmi_fixture.h"

// ---- allocation -----------------------------------------------------------------------------

namespace {

TEST_F(MemoryManager, RoundingToWholeWordsWithEightAtLeast) {
    struct row {
        int32_t size;
        int64_t rounded;
    };
    // Sizes go up to the next multiple of W, and to 8 at least. With 8-byte words 9 becomes 16 and
    // 1001 becomes 1008; with 4-byte words they become 12 and 1004.
    const row rows[] = {{0, 8},   {1, 8},   {8, 8},       {9, 8 + W},
                        {77, 80}, {80, 80}, {81, 80 + W}, {1001, 1000 + W}};
    for (const row& r : rows) EXPECT_EQ(mmi_rounded_size(r.size), r.rounded) << r.size;

    // Tracing adds one header word after the rounding, so size 0 takes 8 + W. The switch works
    // here because nothing has been allocated and no pool defined yet.
    mmi_leak();
    for (const row& r : rows)
        EXPECT_EQ(mmi_rounded_size(r.size), r.rounded + W) << r.size << " traced";
}

TEST_F(MemoryManager, EnginePoolsServeTheirRoundedSizes) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    pmm_pool* big = pool_of(80);
    pmm_pool* small = pool_of(8);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    // Size 12 rounds to 12 or 16 depending on the word, and neither has a class, so the request
    // for 12 bytes below must be met outside both pools.
    EXPECT_EQ(pool_of(12), nullptr);

    void* p80 = mmi_alloc(80);
    void* p77 = mmi_alloc(77);
    void* p0 = mmi_alloc(0);
    void* p12 = mmi_alloc(12);
    // Requests find their class by rounded size: 77 lands with 80, and 0 lands in the 8-byte pool.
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
    // The unit obtained with size 0 is still held after the refusal, and goes back under its
    // rounded size, 8.
    EXPECT_EQ(mmi_free(p0, 8), 0);
    EXPECT_EQ(mmi_codes, std::vector<int>{2});
}

TEST_F(MemoryManager, OverflowBlockComesAndGoesInitialBlockStays) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    pmm_pool* pool = pool_of(80);
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(mmi_alloc(80));
    EXPECT_EQ(block_count(pool), 1);
    // A free_index of -1 marks a block with no free unit left, so the next request has to add a
    // block.
    EXPECT_EQ(pool->blocks->free_index, -1);

    blocks.push_back(mmi_alloc(80));  // the 101st
    ASSERT_EQ(block_count(pool), 2);
    // The overflow block of 50 units is linked in front of the initial one. Only it carries
    // PMM_RELEASE_EMPTY, which is why it disappears once its single unit is freed, while the
    // initial block stays when empty.
    EXPECT_EQ(pool->blocks->words, 50 * pool->unit_words);
    EXPECT_EQ(pool->blocks->flags, PMM_RELEASE_EMPTY | PMM_FIXED_SIZE);
    EXPECT_EQ(pool->blocks->next->flags, PMM_FIXED_SIZE);

    EXPECT_EQ(mmi_free(blocks.back(), 80), 0);
    blocks.pop_back();
    EXPECT_EQ(block_count(pool), 1);

    for (void* p : blocks) EXPECT_EQ(mmi_free(p, 80), 0);
    EXPECT_EQ(block_count(pool), 1);
    EXPECT_EQ(units_in_use(pool), 0);
    EXPECT_TRUE(mmi_codes.empty());
}

TEST_F(MemoryManager, BlockOlderThanItsPoolGoesBackToTheHeap) {
    // Allocated before the 80-byte class exists, so this block lies in none of its pool's blocks.
    // On release the size alone would point to the pool; the address has to decide.
    void* early = mmi_alloc(80);
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    void* pooled = mmi_alloc(80);
    EXPECT_EQ(mmi_free(early, 80), 0);  // a wrong release would show under the sanitizers
    EXPECT_EQ(units_in_use(pool_of(80)), 1);
    EXPECT_EQ(mmi_free(pooled, 80), 0);
    EXPECT_TRUE(mmi_codes.empty());
}

TEST_F(MemoryManager, BadArgumentsGiveCodeTwo) {
    int dummy = 0;
    EXPECT_EQ(mmi_alloc(-1), nullptr);
    EXPECT_EQ(mmi_free(nullptr, 8), -1);
    // The address is valid here, so the refusal comes from the size. The release must stop at its
    // argument check, since dummy was never allocated.
    EXPECT_EQ(mmi_free(&dummy, 0), -1);
    EXPECT_EQ(mmi_free(&dummy, -4), -1);
    EXPECT_EQ(mmi_pool(-1, 10, 10), -1);
    EXPECT_EQ(mmi_malloc_free(nullptr), -1);
    EXPECT_EQ(mmi_malloc(-1), nullptr);
    EXPECT_EQ(mmi_codes, (std::vector<int>{2, 2, 2, 2, 2, 2, 2}));
}

TEST_F(MemoryManager, ReleaseSizeOutsideTheSizesAllocatedGivesCodeFive) {
    int dummy = 0;
    EXPECT_EQ(mmi_free(&dummy, 8), -1);  // nothing allocated yet
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    void* p = mmi_alloc(80);
    void* q = mmi_alloc(20);
    // The accepted range follows the sizes actually allocated, here 80 and 20. Defining the 8-byte
    // class does not widen it, so 8 is still below the smallest. The check comes before the
    // release, which leaves both blocks valid for the correct calls below.
    EXPECT_EQ(mmi_free(p, 200), -1);  // above the largest
    EXPECT_EQ(mmi_free(q, 8), -1);    // below the smallest
    EXPECT_EQ(mmi_codes, (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(units_in_use(pool_of(80)), 1);  // nothing was released
    EXPECT_EQ(mmi_free(p, 80), 0);
    EXPECT_EQ(mmi_free(q, 20), 0);
}

TEST_F(MemoryManager, PoolThatCannotGiveGivesCodeOne) {
    // A pool with no initial units and no overflow can be defined but never serves a request. The
    // failure reaches both handlers, 3 from the pool layer and 1 from the manager, and the request
    // does not fall back to the heap.
    ASSERT_EQ(mmi_pool(40, 0, 0), 0);
    EXPECT_EQ(mmi_alloc(40), nullptr);
    EXPECT_EQ(mmi_codes, std::vector<int>{1});
    EXPECT_EQ(pmm_codes, std::vector<int>{3});
}

TEST_F(MemoryManager, PoolDefinedTwiceRaisesOnlyItsOverflow) {
    ASSERT_EQ(mmi_pool(24, 2, 5), 0);
    pmm_pool* pool = pool_of(24);
    // A second definition keeps the pool and its 2 initial units, ignoring the 99. Overflow
    // becomes the larger of old and new: 3 leaves it at 5, 7 raises it.
    ASSERT_EQ(mmi_pool(24, 99, 3), 0);
    EXPECT_EQ(pool_of(24), pool);
    EXPECT_EQ(pool->overflow, 5);
    ASSERT_EQ(mmi_pool(24, 99, 7), 0);
    EXPECT_EQ(pool->overflow, 7);
    EXPECT_EQ(block_count(pool), 1);
    EXPECT_EQ(pool->blocks->words, 2 * pool->unit_words);
}

TEST_F(MemoryManager, ZeroedBlocksFromReusedUnits) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    auto* dirty = static_cast<unsigned char*>(mmi_alloc(80));
    std::memset(dirty, 0xff, 80);
    mmi_free(dirty, 80);
    auto* clean = static_cast<unsigned char*>(mmi_alloc_zero(80));
    // Without the same unit coming back, the zero check could pass on memory that was never
    // dirtied.
    ASSERT_EQ(clean, dirty);  // the same unit again
    for (int i = 0; i < 80; ++i) EXPECT_EQ(clean[i], 0) << i;
    mmi_free(clean, 80);
}

TEST_F(MemoryManager, SelfSizedBlocksKeepTheirSize) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    for (int32_t size : {0, 1, 7, 8, 40, 70, 72, 1000}) {
        auto* p = static_cast<unsigned char*>(mmi_malloc_zero(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % W, 0u);
        for (int32_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0);
        // Filling the full requested size shows that the caller's bytes do not overlap what
        // mmi_malloc_free needs to find the size again, as it is given only the pointer.
        std::memset(p, 0xee, static_cast<std::size_t>(size));
        EXPECT_EQ(mmi_malloc_free(p), 0) << size;
        void* q = mmi_malloc(size);
        EXPECT_EQ(mmi_malloc_free(q), 0) << size;
    }
    EXPECT_EQ(units_in_use(pool_of(80)), 0);
    EXPECT_EQ(units_in_use(pool_of(8)), 0);
    EXPECT_TRUE(mmi_codes.empty());
}

TEST_F(MemoryManager, ExitReleasesEveryClass) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    // The pointer is dropped on purpose: mmi_exit releases the pool's blocks with the unit still
    // in use, and it must not be freed afterwards.
    mmi_alloc(80);  // still in its pool when the pools go
    EXPECT_EQ(mmi_exit(), 0);
    EXPECT_EQ(pool_of(80), nullptr);
    EXPECT_EQ(pool_of(8), nullptr);
    EXPECT_EQ(printed([](FILE* out) { mmi_stats(out); }), "");
}

}  // namespace

// ---- the leak tracer ------------------------------------------------------------------------

namespace {

// Kept at namespace scope so that the observer lambda, which captures nothing, can append to it.
std::vector<uint32_t> leak_hits;

constexpr const char* TOO_LATE = "*** Call mmi_leak() before mmi_pool() or mmi_init() ***\n";

// The leak file is written in text mode: where the platform ends lines with
// a carriage return and a newline, a newline byte is stored as both.
#ifdef _WIN32
constexpr bool TEXT_MODE_ADDS_CR = true;
#else
constexpr bool TEXT_MODE_ADDS_CR = false;
#endif

// Gives the bytes expected on disk. The bitmap word 0x0a contains a newline byte, so this matters
// for binary content too: on Windows each such word takes five bytes instead of four.
std::string as_text_file(const std::string& bytes) {
    if (!TEXT_MODE_ADDS_CR) return bytes;
    std::string stored;
    for (char byte : bytes) {
        if (byte == '\n') stored += '\r';
        stored += byte;
    }
    return stored;
}

// Adds the observer for leak hits after the base class has reset the manager, along with helpers
// for files, standard error and block headers.
class LeakTracer : public MemoryManager {
   protected:
    void SetUp() override {
        MemoryManager::SetUp();
        watch_leak_hits();
    }
    // Records the serial numbers mmi_leak_hit reports, from none; again
    // after each mmi_reset_state, which forgets the observer.
    static void watch_leak_hits() {
        leak_hits.clear();
        mmi_state.leak_hit_observer = [](uint32_t serial) { leak_hits.push_back(serial); };
    }
    static std::string temp_path(const char* name) {
        return ::testing::TempDir() + "velk_mem_" + name;
    }
    // Opens in binary mode so that stored carriage returns stay visible. The "<missing>" result
    // keeps an absent file distinct from an empty one.
    static std::string file_bytes(const std::string& path) {
        FILE* in = std::fopen(path.c_str(), "rb");
        if (!in) return "<missing>";
        std::string bytes;
        for (int ch; (ch = std::fgetc(in)) != EOF;) bytes += static_cast<char>(ch);
        std::fclose(in);
        return bytes;
    }
    // Takes a plain function pointer, so the lambdas passed in cannot capture; tests that need a
    // path in one keep it in a static string.
    static std::string stderr_of(void (*action)()) {
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }
    // A traced block has its serial number in the word just before the address handed out. Use it
    // only on blocks allocated while tracing.
    static pmm_word header_of(void* block) { return static_cast<pmm_word*>(block)[-1]; }
};

TEST_F(LeakTracer, SwitchingOnAfterPoolsIsRefusedWithItsMessage) {
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    EXPECT_EQ(stderr_of(mmi_leak), TOO_LATE);
    EXPECT_EQ(mmi_rounded_size(80), 80);  // tracing stayed off
    mmi_exit();
    // Closing the pools does not lift the refusal; within a run, tracing has to be chosen before
    // the first pool.
    EXPECT_EQ(stderr_of(mmi_leak), TOO_LATE);
}

TEST_F(LeakTracer, SwitchingOnAfterAnAllocationIsRefused) {
    void* early = mmi_alloc(12);
    EXPECT_EQ(stderr_of(mmi_leak), TOO_LATE);
    EXPECT_EQ(stderr_of([] { mmi_leak_read("unused.leak"); }), TOO_LATE);
    EXPECT_EQ(mmi_state.tracing, 0);
    // Had tracing come on, the release would look for a header word that this block does not have.
    EXPECT_EQ(mmi_free(early, 12), 0);  // its layout is still the untraced one
}

TEST_F(LeakTracer, TracedBlocksCarryAscendingSerialNumbers) {
    EXPECT_EQ(stderr_of(mmi_leak), "");
    mmi_leak();  // a second call changes nothing
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    void* a = mmi_alloc(80);
    void* b = mmi_alloc(8);
    void* c = mmi_alloc(12);  // no class: traced while trace_all is on
    EXPECT_EQ(header_of(a), 0);
    EXPECT_EQ(header_of(b), 1);
    EXPECT_EQ(header_of(c), 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % W, 0u);
    // Bit n stands for serial n while its block is live. Three live blocks give 0x7, and releasing
    // serial 1 leaves 0x5.
    EXPECT_EQ(mmi_state.leak_bitmap[0], 0x7u);
    EXPECT_EQ(mmi_free(b, 8), 0);
    EXPECT_EQ(mmi_state.leak_bitmap[0], 0x5u);
    EXPECT_EQ(mmi_free(a, 80), 0);
    EXPECT_EQ(mmi_free(c, 12), 0);
    EXPECT_EQ(mmi_state.leak_bitmap[0], 0u);
    EXPECT_TRUE(mmi_codes.empty());
}

TEST_F(LeakTracer, HeaderThatWasNeverHandedOutOrIsNotLive) {
    mmi_leak();
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    void* a = mmi_alloc(80);
    void* b = mmi_alloc(80);
    void* c = mmi_alloc(80);
    mmi_free(a, 80);
    // The blocks hold serials 0, 1 and 2, so the next to be handed out is 3. Writing 0 names the
    // released block a and gives code 4; 77 lies beyond the next serial and gives code 3.
    static_cast<pmm_word*>(b)[-1] = 0;   // a serial number already released
    static_cast<pmm_word*>(c)[-1] = 77;  // one not handed out yet
    EXPECT_EQ(mmi_free(b, 80), 0);
    EXPECT_EQ(mmi_free(c, 80), 0);
    EXPECT_EQ(mmi_codes, (std::vector<int>{4, 3}));
    EXPECT_EQ(units_in_use(pool_of(80)), 0);  // both released all the same
}

TEST_F(LeakTracer, StatisticsShowTheSizesAsRequested) {
    mmi_leak();
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    // The classes are listed by ascending size, not in table order, and the header word that
    // tracing adds to each unit is left out of the figure.
    std::string expected =
        "MMI Size:     8  Allocated     0 (in 1 blocks)\n"
        "MMI Size:    80  Allocated     0 (in 1 blocks)\n";
    EXPECT_EQ(printed([](FILE* out) { mmi_stats(out); }), expected);
}

TEST_F(LeakTracer, TraceMarksAndTraceAll) {
    mmi_leak();
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    mmi_trace(80, 1);  // marks the class and turns trace_all off
    EXPECT_EQ(mmi_state.trace_all, 0);
    EXPECT_EQ(mmi_find_class(mmi_round(80))->flags, MMI_TRACE_MARK);
    void* pooled = mmi_alloc(8);   // has a class: still numbered
    void* loose = mmi_alloc(100);  // no class, trace_all off: not numbered
    EXPECT_EQ(header_of(pooled), 0);
    EXPECT_EQ(mmi_state.next_serial, 1u);

    // The loose block was allocated without a serial number but is released with trace_all on. The
    // release has to recognise it as unnumbered, or it would report a bad serial.
    mmi_trace(0, 1);  // trace_all back on before the release
    EXPECT_EQ(mmi_free(loose, 100), 0);
    EXPECT_EQ(mmi_free(pooled, 8), 0);
    EXPECT_TRUE(mmi_codes.empty());
    mmi_trace(80, 0);
    EXPECT_EQ(mmi_find_class(mmi_round(80))->flags, 0u);
}

TEST_F(LeakTracer, BitmapDoublesAndTheLeakFileHoldsIt) {
    mmi_leak();
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    std::vector<void*> blocks;
    // Serials run from 0 to 20000. A record of 20000 bits ends at serial 19999, so the last
    // allocation forces the capacity to 40000.
    for (int i = 0; i < 20001; ++i) blocks.push_back(mmi_alloc(8));
    EXPECT_EQ(mmi_state.leak_capacity, 40000u);
    // Release the even serial numbers; the odd ones leak.
    for (std::size_t i = 0; i < blocks.size(); i += 2) mmi_free(blocks[i], 8);

    std::string path = temp_path("doubled.leak");
    mmi_leak_write(path.c_str());
    // The count, then one word a 32 serials: serials 1 and 3 of every word
    // are outstanding up to serial 20000.
    std::string written("\x40\x9c\x00\x00", 4);  // 40000
    // Each word covers four serials, so 40000 serials take 10000 words. 0x0a sets bits 1 and 3,
    // the odd serials of a group: word 0 stands for 1 and 3, word 4999 for 19997 and 19999. Serial
    // 20000 falls in word 5000 but was released, so zeros follow from there.
    for (uint32_t word = 0; word < 10000; ++word) {
        written += std::string({static_cast<char>(word < 5000 ? 0x0a : 0), 0, 0, 0});
    }
    std::string bytes = file_bytes(path);
    EXPECT_EQ(bytes.size(), as_text_file(written).size());
    // With EXPECT_TRUE a mismatch does not print both strings of some 40000 bytes.
    EXPECT_TRUE(bytes == as_text_file(written));
    for (std::size_t i = 1; i < blocks.size(); i += 2) mmi_free(blocks[i], 8);
    EXPECT_TRUE(mmi_codes.empty());

    // The next run reads it back and holds the same record.
    mmi_reset_state();
    mmi_leak_read(path.c_str());
    EXPECT_EQ(mmi_state.tracing, 1);
    EXPECT_EQ(mmi_state.leak_capacity, 40000u);
    std::string again = temp_path("again.leak");
    // No allocation happens between reading and writing, so the second file must match the first
    // byte for byte.
    mmi_leak_write(again.c_str());
    EXPECT_EQ(file_bytes(again), bytes);
    std::remove(path.c_str());
    std::remove(again.c_str());
}

TEST_F(LeakTracer, NextRunReportsTheSerialNumbersThatLeaked) {
    std::string path = temp_path("hits.leak");
    mmi_leak();
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    void* leaked[] = {mmi_alloc(80), mmi_alloc(8), mmi_alloc(80), mmi_alloc(8)};
    void* released = mmi_alloc(80);
    mmi_free(released, 80);
    // Written while serials 0 to 3 are live and 4 is released. Freeing them afterwards does not
    // alter the file, and keeps the test itself from leaking.
    mmi_leak_write(path.c_str());
    for (void* p : {leaked[0], leaked[2]}) mmi_free(p, 80);
    for (void* p : {leaked[1], leaked[3]}) mmi_free(p, 8);

    mmi_reset_state();
    watch_leak_hits();
    // Reading the file also switches tracing on, so it has to come before mmi_init.
    mmi_leak_read(path.c_str());
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(mmi_alloc(80));
    // Matching goes by serial number alone: serials 1 and 3 were 8-byte blocks in the first run
    // and are reported here for 80-byte ones. Serial 4 was released, and 5 was never recorded.
    EXPECT_EQ(leak_hits, (std::vector<uint32_t>{0, 1, 2, 3}));
    for (void* p : blocks) mmi_free(p, 80);

    // With a marked class, only that class reports.
    mmi_reset_state();
    watch_leak_hits();
    mmi_leak_read(path.c_str());
    ASSERT_EQ(mmi_init(2, engine_pool_table), 0);
    mmi_trace(80, 1);
    void* a = mmi_alloc(80);  // serial 0: reported
    void* b = mmi_alloc(8);   // serial 1: its class is not marked
    void* c = mmi_alloc(12);  // no class and trace_all off: no serial number
    void* d = mmi_alloc(80);  // serial 2: reported
    // Serial 1 is outstanding in the file as well, but stays silent because its class has no mark.
    // As c takes no number, d gets serial 2.
    EXPECT_EQ(leak_hits, (std::vector<uint32_t>{0, 2}));
    mmi_free(a, 80);
    mmi_free(b, 8);
    mmi_free(c, 12);
    mmi_free(d, 80);
    EXPECT_TRUE(mmi_codes.empty());
    std::remove(path.c_str());
}

TEST_F(LeakTracer, LeakFileProblemsAreReportedAndNeverFatal) {
    static std::string missing;
    missing = temp_path("no_such_dir/x.leak");
    EXPECT_EQ(stderr_of([] { mmi_leak_read(missing.c_str()); }),
              "**** Cannot open leak file ****\n");
    EXPECT_EQ(mmi_state.tracing, 0);

    mmi_leak_write(missing.c_str());  // tracing off: nothing is written
    // With tracing on, the same path now leads to an attempt to write, and the absent directory
    // makes it fail.
    mmi_leak();
    EXPECT_EQ(stderr_of([] { mmi_leak_write(missing.c_str()); }),
              "**** Cannot write leak file ****\n");

    static std::string empty;
    empty = temp_path("empty.leak");
    // Creates a file of zero bytes, which can be opened but holds no count.
    std::fclose(std::fopen(empty.c_str(), "w"));
    mmi_reset_state();
    EXPECT_EQ(stderr_of([] { mmi_leak_read(empty.c_str()); }),
              "**** Error reading leak file ****\n");
    EXPECT_EQ(mmi_state.tracing, 1);  // traced all the same, with a fresh record
    EXPECT_EQ(mmi_state.leak_capacity, MMI_INITIAL_LEAK_CAPACITY);
    void* p = mmi_alloc(12);
    EXPECT_EQ(header_of(p), 0);
    mmi_free(p, 12);
    std::remove(empty.c_str());
}

TEST_F(LeakTracer, ShortLeakFileKeepsWhatWasRead) {
    static std::string path;
    path = temp_path("short.leak");
    FILE* out = std::fopen(path.c_str(), "wb");
    // The count is stored low byte first: 0x4e20 is 20000. The value 5 marks serials 0 and 2 as
    // outstanding.
    const unsigned char bytes[] = {0x20, 0x4e, 0, 0, 0x05, 0, 0, 0};  // 20000, one word
    std::fwrite(bytes, 1, sizeof bytes, out);
    std::fclose(out);
    EXPECT_EQ(stderr_of([] { mmi_leak_read(path.c_str()); }), "");
    EXPECT_EQ(mmi_state.leak_capacity, 20000u);
    EXPECT_EQ(mmi_state.leak_bitmap[0], 5u);
    // Words the file does not supply read as zero, meaning nothing outstanding. Once the count has
    // been read, a short bitmap brings no message.
    EXPECT_EQ(mmi_state.leak_bitmap[1], 0u);
    std::remove(path.c_str());
}

}  // namespace
