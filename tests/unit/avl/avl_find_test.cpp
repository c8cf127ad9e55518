// Exact and neighbour lookups, extremes and counts.
#include <random>
#include <set>

#include "tests/unit/avl/avl_test_util.h"

namespace {

// Zero can mean none because the tree it is used with holds 10, 20 and 30, so no real answer is 0.
struct neighbour_case {
    int key;
    int ge, gt, le, lt;  // expected elements; 0 for none
};

TEST(AvlFind, NeighboursOfSmallTree) {
    avl_node* root = tree_of({10, 20, 30});
    const neighbour_case cases[] = {
        {5, 10, 10, 0, 0},    {10, 10, 20, 10, 0}, {15, 20, 20, 10, 10},
        {20, 20, 30, 20, 10}, {30, 30, 0, 30, 20}, {35, 0, 0, 30, 30},
    };
    // Key 15 lies between two elements, so ge and gt both give 20 and le and lt both give 10. Key
    // 20 is present, so ge and le give 20 itself while gt moves on to 30 and lt back to 10.
    for (const neighbour_case& c : cases) {
        void* key = as_data(c.key);
        EXPECT_EQ(as_int(avl_find_ge(root, key, compare_ints)), c.ge) << "ge " << c.key;
        EXPECT_EQ(as_int(avl_find_gt(root, key, compare_ints)), c.gt) << "gt " << c.key;
        EXPECT_EQ(as_int(avl_find_le(root, key, compare_ints)), c.le) << "le " << c.key;
        EXPECT_EQ(as_int(avl_find_lt(root, key, compare_ints)), c.lt) << "lt " << c.key;
    }
    avl_free(root, nullptr);
}

TEST(AvlFind, EmptyTreeHasNothing) {
    void* key = as_data(1);
    EXPECT_EQ(avl_find(nullptr, key, compare_ints), nullptr);
    EXPECT_EQ(avl_find_ge(nullptr, key, compare_ints), nullptr);
    EXPECT_EQ(avl_find_gt(nullptr, key, compare_ints), nullptr);
    EXPECT_EQ(avl_find_le(nullptr, key, compare_ints), nullptr);
    EXPECT_EQ(avl_find_lt(nullptr, key, compare_ints), nullptr);
    EXPECT_EQ(avl_first(nullptr), nullptr);
    EXPECT_EQ(avl_last(nullptr), nullptr);
    EXPECT_EQ(avl_count(nullptr), 0);
}

// Every key from below the least to above the greatest element of a random
// tree, against std::set's bounds.
TEST(AvlFind, RandomTreeMatchesReference) {
    std::mt19937 random(99);
    std::set<int> reference;
    avl_node* root = random_tree(random, 400, 2, 2001, reference);
    // The end iterator must not be dereferenced, so a bound past the greatest element becomes 0,
    // which is below the elements' range and can't be confused with one.
    auto element_or_0 = [&](std::set<int>::iterator it) { return it == reference.end() ? 0 : *it; };
    for (int key = 1; key <= 2002; ++key) {
        void* k = as_data(key);
        auto ge = reference.lower_bound(key);
        auto gt = reference.upper_bound(key);
        // The element just before the first one greater than the key is the greatest not above it.
        // When gt is begin() there is none, and std::prev must not be called there.
        int le = gt == reference.begin() ? 0 : *std::prev(gt);
        // Stepping back from lower_bound instead skips the key itself, which makes this bound
        // strict.
        int lt = ge == reference.begin() ? 0 : *std::prev(ge);
        ASSERT_EQ(as_int(avl_find(root, k, compare_ints)), reference.count(key) ? key : 0) << key;
        ASSERT_EQ(as_int(avl_find_ge(root, k, compare_ints)), element_or_0(ge)) << key;
        ASSERT_EQ(as_int(avl_find_gt(root, k, compare_ints)), element_or_0(gt)) << key;
        ASSERT_EQ(as_int(avl_find_le(root, k, compare_ints)), le) << key;
        ASSERT_EQ(as_int(avl_find_lt(root, k, compare_ints)), lt) << key;
    }
    EXPECT_EQ(as_int(avl_first(root)), *reference.begin());
    EXPECT_EQ(as_int(avl_last(root)), *reference.rbegin());
    EXPECT_EQ(avl_count(root), static_cast<int>(reference.size()));
    avl_free(root, nullptr);
}

}  // namespace
