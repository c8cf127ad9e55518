// Strings and lists on the memory manager: every block goes back with the
// size it was taken with, and a growth that fails leaves the holder intact.
#include <gtest/gtest.h>

#include <vector>

#include "support/dstring.h"
#include "support/mmi.h"
#include "support/strlist.h"

namespace {

std::vector<int> codes;
void record(int code) { codes.push_back(code); }

int32_t units_in_use(int32_t size) {
    const mmi_class* cls = mmi_find_class(mmi_round(size));
    int32_t words = 0;
    for (const pmm_block* block = cls->pool->blocks; block; block = block->next) words += block->in_use;
    return words / cls->pool->unit_words;
}

// A fresh memory manager for each test, torn down afterwards.
class StringsOnPools : public ::testing::Test {
protected:
    void SetUp() override {
        mmi_reset_state();
        codes.clear();
        mmi_set_handler(record);
    }
    void TearDown() override { mmi_reset_state(); }
};

TEST_F(StringsOnPools, EngineWorkloadReturnsEveryBlockWithItsSize) {
    const mmi_pool_def pool_table[] = {{80, 100, 50}, {8, 50, 50}};
    ASSERT_EQ(mmi_init(2, pool_table), 0);

    strlist* names = strlist_new(0);
    for (int i = 0; i < 300; ++i) {
        dstring* name = dstring_new("file");
        dstring_add_int(name, i);
        for (int j = 0; j < i % 70; ++j) dstring_add_char(name, 'x');  // passes through 80-byte buffers
        strlist_add(names, name);
    }
    strlist* copies = strlist_new(3);
    strlist_copy(copies, names, nullptr);
    for (uint32_t i = 0; i < strlist_count(copies); ++i)
        strlist_put(copies, i, dstring_copy(static_cast<dstring*>(strlist_get(copies, i))));
    strlist_delete(names, 7, strlist_release_dstring);
    strlist_destroy(names, strlist_release_dstring);
    strlist_destroy(copies, strlist_release_dstring);

    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(units_in_use(80), 0);
    EXPECT_EQ(units_in_use(8), 0);
}

TEST_F(StringsOnPools, FailedGrowthLeavesTheStringAsItWas) {
    // A pool that can hand out nothing serves the doubled buffer size (and
    // no other block of the test).
    ASSERT_EQ(mmi_pool(28, 0, 0), 0);
    dstring* s = dstring_alloc(14);
    ASSERT_EQ(dstring_add(s, "1234567890123"), 0);

    EXPECT_EQ(dstring_add_char(s, 'x'), -1);
    EXPECT_EQ(dstring_length(s), 13);
    EXPECT_EQ(s->capacity, 14u);
    EXPECT_STREQ(dstring_text(s), "1234567890123");
    EXPECT_EQ(dstring_add(s, "more"), -1);
    EXPECT_EQ(dstring_set_length(s, 16), -1);
    EXPECT_STREQ(dstring_text(s), "1234567890123");
    EXPECT_EQ(codes, (std::vector<int>{1, 1, 1}));
    dstring_free(s);
}

TEST_F(StringsOnPools, FailedGrowthLeavesTheListAsItWas) {
    ASSERT_EQ(mmi_pool(32 * sizeof(void*), 0, 0), 0);
    strlist* list = strlist_new(0);
    int element = 0;
    EXPECT_EQ(strlist_add(list, &element), -1);
    EXPECT_EQ(strlist_count(list), 0u);
    EXPECT_EQ(list->capacity, 0u);
    EXPECT_EQ(list->slots, nullptr);
    strlist_free(list);
}

}  // namespace
