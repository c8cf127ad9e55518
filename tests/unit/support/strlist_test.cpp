// String lists: growth, editing, copies, sorting and search, and lists and
// strings on the memory manager.
#include "support/strlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "support/dstring.h"
#include "support/mmi.h"

// ---- the list -------------------------------------------------------------------------------
// strlist: slots, growth, insertion and removal, copying, searching, and
// the sorts of lists and plain arrays.

namespace {

// Distinct element addresses for the tests.
int items[400];
void* item(int i) {
    return &items[i];
}

// Owns one list for the length of a test.
struct owned {
    strlist* list;
    explicit owned(uint32_t capacity) : list(strlist_new(capacity)) {}
    ~owned() { strlist_free(list); }
    void fill(int n) {
        for (int i = 0; i < n; ++i) strlist_add(list, item(i));
    }
    std::vector<void*> slots() const {
        return std::vector<void*>(list->slots, list->slots + list->count);
    }
};

TEST(StrlistGrowth, AppendsGrowToThirtyTwoThenDouble) {
    owned l(0);
    EXPECT_EQ(l.list->slots, nullptr);
    const uint32_t after[][2] = {{1, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 128}, {129, 256}};
    int added = 0;
    for (const auto& step : after) {
        while (added < static_cast<int>(step[0])) ASSERT_EQ(strlist_add(l.list, item(added++)), 0);
        EXPECT_EQ(l.list->capacity, step[1]) << "after " << step[0] << " appends";
    }
    EXPECT_EQ(strlist_count(l.list), 129u);
    for (int i = 0; i < 129; ++i) EXPECT_EQ(strlist_get(l.list, static_cast<uint32_t>(i)), item(i));
}

TEST(StrlistGrowth, CreatedCapacityIsExactAndDoublesWhenFull) {
    owned small(3);
    EXPECT_EQ(small.list->capacity, 3u);
    small.fill(4);
    EXPECT_EQ(small.list->capacity, 35u);  // steps are at least 32

    owned big(200);
    big.fill(201);
    EXPECT_EQ(big.list->capacity, 400u);
}

TEST(StrlistGrowth, PutBeyondTheEndLeavesNullSlotsBehind) {
    owned l(32);
    l.fill(3);
    ASSERT_EQ(strlist_put(l.list, 100, item(100)), 0);
    EXPECT_EQ(l.list->capacity, 128u);
    EXPECT_EQ(strlist_count(l.list), 101u);
    for (uint32_t i = 3; i < 100; ++i) EXPECT_EQ(strlist_get(l.list, i), nullptr) << i;
    EXPECT_EQ(strlist_get(l.list, 100), item(100));
    EXPECT_EQ(strlist_get(l.list, 120), nullptr);  // between count and capacity
    EXPECT_EQ(strlist_get(l.list, 5000), nullptr);

    ASSERT_EQ(strlist_put(l.list, 50, item(50)), 0);  // below count: count stays
    EXPECT_EQ(strlist_count(l.list), 101u);
    EXPECT_EQ(strlist_get(l.list, 50), item(50));
}

TEST(StrlistGrowth, GrowAndSetCapacity) {
    owned l(10);
    l.fill(4);
    EXPECT_EQ(strlist_grow(l.list, 6), 0);
    EXPECT_EQ(l.list->capacity, 16u);
    EXPECT_EQ(strlist_grow(l.list, -16), -1);
    EXPECT_EQ(strlist_grow(l.list, -11), 0);
    EXPECT_EQ(l.list->capacity, 5u);
    EXPECT_EQ(strlist_set_capacity(l.list, 3), -1);  // would drop elements
    EXPECT_EQ(strlist_set_capacity(l.list, 4), 0);
    EXPECT_EQ(l.slots(), (std::vector<void*>{item(0), item(1), item(2), item(3)}));
    EXPECT_EQ(strlist_set_capacity(l.list, 9), 0);
    EXPECT_EQ(strlist_get(l.list, 8), nullptr);
}

TEST(StrlistEdit, InsertAtCountAppendsAndAboveIsRefused) {
    owned l(0);
    l.fill(3);
    EXPECT_EQ(strlist_insert(l.list, 3, item(9)), 0);
    EXPECT_EQ(l.slots(), (std::vector<void*>{item(0), item(1), item(2), item(9)}));
    EXPECT_EQ(strlist_insert(l.list, 5, item(8)), -1);
    EXPECT_EQ(strlist_count(l.list), 4u);
    EXPECT_EQ(strlist_insert(l.list, 0, item(7)), 0);
    EXPECT_EQ(strlist_insert(l.list, 2, item(6)), 0);
    EXPECT_EQ(l.slots(),
              (std::vector<void*>{item(7), item(0), item(6), item(1), item(2), item(9)}));
}

TEST(StrlistEdit, InsertIntoAFullListGrowsIt) {
    owned l(4);
    l.fill(4);
    EXPECT_EQ(strlist_insert(l.list, 1, item(9)), 0);
    EXPECT_EQ(l.slots(), (std::vector<void*>{item(0), item(9), item(1), item(2), item(3)}));
}

TEST(StrlistEdit, RemoveShiftsDownAndNullsTheFreedSlot) {
    owned l(0);
    l.fill(4);
    EXPECT_EQ(strlist_remove(l.list, 3), 0);
    EXPECT_EQ(strlist_count(l.list), 3u);
    EXPECT_EQ(strlist_get(l.list, 3), nullptr);
    EXPECT_EQ(strlist_remove(l.list, 0), 0);
    EXPECT_EQ(l.slots(), (std::vector<void*>{item(1), item(2)}));
    EXPECT_EQ(strlist_get(l.list, 2), nullptr);
    EXPECT_EQ(strlist_remove(l.list, 2), -1);
}

std::vector<void*> released;
void release(void* element) {
    released.push_back(element);
}

TEST(StrlistEdit, DeleteReleasesOnlyAnElementInRange) {
    owned l(0);
    l.fill(3);
    released.clear();
    EXPECT_EQ(strlist_delete(l.list, 1, release), 0);
    EXPECT_EQ(released, std::vector<void*>{item(1)});
    EXPECT_EQ(strlist_delete(l.list, 2, release), -1);
    EXPECT_EQ(released.size(), 1u);
    EXPECT_EQ(strlist_delete(l.list, 0, nullptr), 0);
    EXPECT_EQ(l.slots(), std::vector<void*>{item(2)});
}

TEST(StrlistEdit, DestroyReleasesEverySlotBelowCountInOrder) {
    strlist* list = strlist_new(0);
    strlist_add(list, item(0));
    strlist_put(list, 2, item(2));
    released.clear();
    EXPECT_EQ(strlist_destroy(list, release), 0);
    EXPECT_EQ(released, (std::vector<void*>{item(0), nullptr, item(2)}));
    EXPECT_EQ(strlist_destroy(nullptr, release), -1);
}

TEST(StrlistEdit, ClearKeepsCapacity) {
    owned l(0);
    l.fill(40);
    EXPECT_EQ(strlist_clear(l.list), 0);
    EXPECT_EQ(strlist_count(l.list), 0u);
    EXPECT_EQ(l.list->capacity, 64u);
    EXPECT_EQ(strlist_get(l.list, 0), nullptr);
}

TEST(StrlistNull, RefusedOrEmpty) {
    EXPECT_EQ(strlist_count(nullptr), 0u);
    EXPECT_EQ(strlist_get(nullptr, 0), nullptr);
    EXPECT_EQ(strlist_free(nullptr), -1);
    EXPECT_EQ(strlist_add(nullptr, item(0)), -1);
    EXPECT_EQ(strlist_put(nullptr, 0, item(0)), -1);
    EXPECT_EQ(strlist_insert(nullptr, 0, item(0)), -1);
    EXPECT_EQ(strlist_remove(nullptr, 0), -1);
    EXPECT_EQ(strlist_clear(nullptr), -1);
    EXPECT_EQ(strlist_index_of(nullptr, item(0)), -1);
}

// The next item after an element; null stays null.
void* shifted(void* element) {
    return element ? static_cast<int*>(element) + 1 : nullptr;
}

TEST(StrlistCopy, CopiesSlotsOrTransformedElements) {
    owned src(0);
    src.fill(3);
    strlist_put(src.list, 4, item(4));
    owned dst(2);
    strlist_add(dst.list, item(300));

    EXPECT_EQ(strlist_copy(dst.list, src.list, nullptr), 0);
    EXPECT_EQ(dst.slots(), src.slots());
    EXPECT_GE(dst.list->capacity, src.list->capacity);

    EXPECT_EQ(strlist_copy(dst.list, src.list, shifted), 0);
    EXPECT_EQ(dst.slots(), (std::vector<void*>{item(1), item(2), item(3), nullptr, item(5)}));

    EXPECT_EQ(strlist_copy(dst.list, nullptr, nullptr), 0);
    EXPECT_EQ(strlist_count(dst.list), 0u);
}

TEST(StrlistCopy, CompactDropsNullSlots) {
    owned src(0);
    strlist_put(src.list, 1, item(1));
    strlist_put(src.list, 3, item(3));
    strlist_put(src.list, 4, item(4));
    owned dst(0);
    EXPECT_EQ(strlist_copy_compact(dst.list, src.list, nullptr), 0);
    EXPECT_EQ(dst.slots(), (std::vector<void*>{item(1), item(3), item(4)}));
    EXPECT_EQ(strlist_copy_compact(dst.list, src.list, shifted), 0);
    EXPECT_EQ(dst.slots(), (std::vector<void*>{item(2), item(4), item(5)}));
}

TEST(StrlistCopy, OntoItselfKeepsTheElements) {
    owned l(0);
    strlist_put(l.list, 1, item(1));
    strlist_put(l.list, 3, item(3));
    EXPECT_EQ(strlist_copy(l.list, l.list, nullptr), 0);
    EXPECT_EQ(l.slots(), (std::vector<void*>{nullptr, item(1), nullptr, item(3)}));
    EXPECT_EQ(strlist_copy_compact(l.list, l.list, nullptr), 0);
    EXPECT_EQ(l.slots(), (std::vector<void*>{item(1), item(3)}));
    EXPECT_EQ(strlist_get(l.list, 3), nullptr);
}

int same_value(const void* element, const void* key) {
    return *static_cast<const int*>(element) - *static_cast<const int*>(key);
}

TEST(StrlistSearch, FindAndIndexOfGiveTheHighestIndex) {
    owned l(0);
    const int values[] = {5, 7, 5, 9};
    for (const int& v : values) strlist_add(l.list, const_cast<int*>(&v));
    strlist_add(l.list, const_cast<int*>(&values[0]));
    int key = 5;
    EXPECT_EQ(strlist_find(l.list, &key, same_value), 4);
    key = 7;
    EXPECT_EQ(strlist_find(l.list, &key, same_value), 1);
    key = 8;
    EXPECT_EQ(strlist_find(l.list, &key, same_value), -1);
    EXPECT_EQ(strlist_index_of(l.list, &values[0]), 4);
    EXPECT_EQ(strlist_index_of(l.list, &values[2]), 2);
    EXPECT_EQ(strlist_index_of(l.list, &key), -1);
    EXPECT_EQ(strlist_find(nullptr, &key, same_value), -1);
}

strlist* visited_list;
std::vector<void*> visited;
void visit_and_append(void* element) {
    visited.push_back(element);
    strlist_add(visited_list, item(399));
}

TEST(StrlistSearch, ForEachVisitsTheCountFoundAtTheStart) {
    owned l(0);
    l.fill(40);  // the appends in the visit grow the slot array
    visited_list = l.list;
    visited.clear();
    strlist_for_each(l.list, visit_and_append);
    ASSERT_EQ(visited.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(visited[static_cast<std::size_t>(i)], item(i));
    EXPECT_EQ(strlist_count(l.list), 80u);
}

}  // namespace

namespace {

int comparisons;

int by_value(const void* a, const void* b) {
    ++comparisons;
    int x = *static_cast<const int*>(a);
    int y = *static_cast<const int*>(b);
    return (x > y) - (x < y);
}

// A list of pointers into `values`, sorted by the pointed-to values.
std::vector<int> sorted_through_list(std::vector<int>& values) {
    strlist* list = strlist_new(0);
    for (int& v : values) strlist_add(list, &v);
    comparisons = 0;
    strlist_sort(list, by_value);
    std::vector<int> out;
    for (uint32_t i = 0; i < strlist_count(list); ++i)
        out.push_back(*static_cast<int*>(strlist_get(list, i)));
    strlist_free(list);
    return out;
}

std::vector<int> descending(int n) {
    std::vector<int> v;
    for (int i = n; i > 0; --i) v.push_back(i);
    return v;
}

TEST(StrlistSort, ExchangeSortBelowFifteenComparesEveryPair) {
    std::vector<int> values = descending(14);
    std::vector<int> sorted = sorted_through_list(values);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(comparisons, 14 * 13 / 2);
}

TEST(StrlistSort, QuicksortFromFifteenNeedsFewerComparisons) {
    std::vector<int> values = descending(15);
    std::vector<int> sorted = sorted_through_list(values);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_LT(comparisons, 15 * 14 / 2);
}

TEST(StrlistSort, RandomListsMatchTheReferenceSort) {
    std::mt19937 random(12345);
    for (int n : {0, 1, 2, 3, 13, 14, 15, 16, 31, 100, 1000}) {
        for (int range : {3, 1000000}) {  // many duplicates, then few
            std::vector<int> values(static_cast<std::size_t>(n));
            for (int& v : values) v = static_cast<int>(random() % static_cast<unsigned>(range));
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sorted_through_list(values), expected) << n << " values below " << range;
        }
    }
}

TEST(ArraySort, SortsElementsOfAnySize) {
    struct odd {
        char key;
        char payload[2];
    };
    static_assert(sizeof(odd) == 3);
    std::vector<odd> elements;
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        char key = static_cast<char>('a' + random() % 26);
        elements.push_back(odd{key, {key, static_cast<char>(key + 1)}});
    }
    array_sort(elements.data(), static_cast<uint32_t>(elements.size()), sizeof(odd),
               [](const void* a, const void* b) {
                   return static_cast<const odd*>(a)->key - static_cast<const odd*>(b)->key;
               });
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(elements[i - 1].key, elements[i].key);
        }
        EXPECT_EQ(elements[i].payload[0], elements[i].key);  // elements moved whole
        EXPECT_EQ(elements[i].payload[1], elements[i].key + 1);
    }
}

TEST(ArraySort, MiddlePivotDecidesTheOrderOfEqualKeys) {
    // Keys equal, tags telling them apart: the middle element becomes the
    // pivot and stays first; the rest is sorted the same way.
    struct tagged {
        int key;
        char tag;
    };
    tagged three[] = {{1, 'a'}, {1, 'b'}, {1, 'c'}};
    array_sort(three, 3, sizeof(tagged), [](const void* a, const void* b) {
        return static_cast<const tagged*>(a)->key - static_cast<const tagged*>(b)->key;
    });
    EXPECT_EQ(std::string({three[0].tag, three[1].tag, three[2].tag}), "bca");
}

}  // namespace

// ---- strings and lists on the memory manager ------------------------------------------------
// Strings and lists on the memory manager: every block goes back with the
// size it was taken with, and a growth that fails leaves the holder intact.

namespace {

std::vector<int> codes;
void record(int code) {
    codes.push_back(code);
}

int32_t units_in_use(int32_t size) {
    const mmi_class* cls = mmi_find_class(mmi_round(size));
    int32_t words = 0;
    for (const pmm_block* block = cls->pool->blocks; block; block = block->next)
        words += block->in_use;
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
        for (int j = 0; j < i % 70; ++j)
            dstring_add_char(name, 'x');  // passes through 80-byte buffers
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
