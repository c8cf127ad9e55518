// The in-order walks and the range walk.
#include <random>
#include <set>

#include "tests/unit/avl/avl_test_util.h"

namespace {

// Checks the AVL walks against known sequences: full walks in both directions, walks a visitor can
// cut short, and walks between two bounds, which are also compared with a filtered std::set. The
// visitors append elements to a vector; those without an arg reach it through this pointer, the
// others receive it as arg. The stoppable visitors compare the size of that vector with
// stop_after, so the vector has to be empty and the limit set before a walk starts. Both variables
// outlive a test, hence the fixture sets them again in SetUp and the tests outside it set
// stop_after themselves.
std::vector<int>* visited = nullptr;  // for the visitors without an arg
int stop_after = 0;                   // the stoppable visitors answer 0 on this many'th element

void record(void* data) {
    visited->push_back(as_int(data));
}
int record_while(void* data) {
    record(data);
    // The size is taken after the push, so it is at least 1 here and a stop_after of 0 lets the
    // walk run to its end.
    return static_cast<int>(visited->size()) != stop_after;
}
int record_while_arg(void* data, void* arg) {
    static_cast<std::vector<int>*>(arg)->push_back(as_int(data));
    return static_cast<int>(static_cast<std::vector<int>*>(arg)->size()) != stop_after;
}

// Holds a seven-element tree and the vector that receives the visits. SetUp points visited at this
// test's own vector, since the one of the previous test is gone.
class AvlWalk : public testing::Test {
   protected:
    void SetUp() override {
        // Level by level, this order gives a full tree of height 3 without a rotation: 4 at the
        // root, 2 and 6 below it, then 1, 3, 5 and 7.
        root = tree_of({4, 2, 6, 1, 3, 5, 7});
        visited = &seen;
        stop_after = 0;
    }
    void TearDown() override { avl_free(root, nullptr); }
    avl_node* root = nullptr;
    std::vector<int> seen;
};

TEST_F(AvlWalk, FullWalksInBothDirections) {
    const std::vector<int> ascending = range(1, 7);
    const std::vector<int> descending(ascending.rbegin(), ascending.rend());
    struct walk_case {
        const char* name;
        // One signature lets a single loop drive walks with different interfaces. The lambdas that
        // ignore the vector still fill the same one, because visited points at seen.
        void (*run)(avl_node*, std::vector<int>*);
        // A reference to one of the two vectors above, which have to outlive the array.
        const std::vector<int>& expected;
    } cases[] = {
        {"walk", [](avl_node* r, std::vector<int>*) { avl_walk(r, record); }, ascending},
        {"walk_arg", [](avl_node* r, std::vector<int>* out) { avl_walk_arg(r, append_int, out); },
         ascending},
        {"walk_reverse", [](avl_node* r, std::vector<int>*) { avl_walk_reverse(r, record); },
         descending},
        {"walk_reverse_arg",
         [](avl_node* r, std::vector<int>* out) { avl_walk_reverse_arg(r, append_int, out); },
         descending},
    };
    for (const walk_case& c : cases) {
        // Without this the second case would be compared with fourteen elements, the first seven
        // left over from the case before.
        seen.clear();
        c.run(root, &seen);
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

// A stoppable walk answers 0 when the visitor ended it and 1 when it ran out of elements.
TEST_F(AvlWalk, StoppableWalksStopAtThirdElement) {
    struct walk_case {
        const char* name;
        int (*run)(avl_node*, std::vector<int>*);
        std::vector<int> expected;
    } cases[] = {
        {"walk_while",
         [](avl_node* r, std::vector<int>*) { return avl_walk_while(r, record_while); },
         {1, 2, 3}},
        {"walk_while_arg",
         [](avl_node* r, std::vector<int>* out) {
             return avl_walk_while_arg(r, record_while_arg, out);
         },
         {1, 2, 3}},
        {"walk_reverse_while",
         [](avl_node* r, std::vector<int>*) { return avl_walk_reverse_while(r, record_while); },
         {7, 6, 5}},
        {"walk_reverse_while_arg",
         [](avl_node* r, std::vector<int>* out) {
             return avl_walk_reverse_while_arg(r, record_while_arg, out);
         },
         {7, 6, 5}},
    };
    for (const walk_case& c : cases) {
        seen.clear();
        // The push of the third element makes the size 3, the visitor answers 0, and that element
        // is already recorded: 1, 2, 3 ascending or 7, 6, 5 descending.
        stop_after = 3;
        EXPECT_EQ(c.run(root, &seen), 0) << c.name;
        EXPECT_EQ(seen, c.expected) << c.name;

        seen.clear();
        stop_after = 0;
        EXPECT_EQ(c.run(root, &seen), 1) << c.name << " to the end";
        EXPECT_EQ(seen.size(), 7u) << c.name;

        // With no element there is no visitor call that could stop the walk, so the empty tree
        // counts as completed.
        seen.clear();
        EXPECT_EQ(c.run(nullptr, &seen), 1) << c.name << " on the empty tree";
        EXPECT_TRUE(seen.empty());
    }
}

// One range query and the elements it should visit, in visiting order. A bound of kind none
// carries 0 as a filler value.
struct range_case {
    int lower_kind, lower, upper_kind, upper, descending;
    std::vector<int> expected;
};

TEST_F(AvlWalk, RangeWalkOverOneToSeven) {
    const int none = AVL_BOUND_NONE, excl = AVL_BOUND_EXCLUSIVE, incl = AVL_BOUND_INCLUSIVE;
    // Inclusive 3 to exclusive 6 gives 3, 4, 5. Equal bounds keep 4 only when both are inclusive,
    // and a lower bound above the upper one gives an empty walk in either direction.
    const range_case cases[] = {
        {incl, 3, excl, 6, 0, {3, 4, 5}},
        {incl, 3, excl, 6, 1, {5, 4, 3}},
        {excl, 3, incl, 6, 0, {4, 5, 6}},
        {incl, 4, incl, 4, 0, {4}},
        {excl, 4, excl, 4, 0, {}},
        {incl, 4, excl, 4, 0, {}},
        {incl, 6, incl, 2, 0, {}},
        {incl, 6, incl, 2, 1, {}},
        {incl, 0, incl, 100, 0, range(1, 7)},
        {none, 0, none, 0, 0, range(1, 7)},
        {none, 0, none, 0, 1, {7, 6, 5, 4, 3, 2, 1}},
        {none, 0, incl, 4, 0, {1, 2, 3, 4}},
        {none, 0, excl, 4, 1, {3, 2, 1}},
        {none, 0, excl, 1, 0, {}},
        {incl, 4, none, 0, 0, {4, 5, 6, 7}},
        {excl, 4, none, 0, 1, {7, 6, 5}},
        {excl, 7, none, 0, 0, {}},
    };
    for (const range_case& c : cases) {
        seen.clear();
        int completed =
            avl_walk_range(root, c.lower_kind, as_data(c.lower), c.upper_kind, as_data(c.upper),
                           c.descending, compare_ints, record_while_arg, &seen);
        std::string name = std::to_string(c.lower_kind) + ":" + std::to_string(c.lower) + " .. " +
                           std::to_string(c.upper_kind) + ":" + std::to_string(c.upper) +
                           (c.descending ? " descending" : "");
        // SetUp left stop_after at 0, so even a range without elements has to report completion.
        EXPECT_EQ(completed, 1) << name;
        EXPECT_EQ(seen, c.expected) << name;
    }
}

TEST_F(AvlWalk, RangeWalkStopsWhenVisitorSaysSo) {
    // Descending from the inclusive 6, the visitor records 6 and 5, reaches size 2 and answers 0,
    // so 4, 3 and 2 are not visited.
    stop_after = 2;
    EXPECT_EQ(avl_walk_range(root, AVL_BOUND_INCLUSIVE, as_data(2), AVL_BOUND_INCLUSIVE, as_data(6),
                             1, compare_ints, record_while_arg, &seen),
              0);
    EXPECT_EQ(seen, (std::vector<int>{6, 5}));
}

int comparisons = 0;
int counting_compare(void* key, void* data) {
    ++comparisons;
    return compare_ints(key, data);
}

// A narrow range in a large tree costs comparisons along a few paths only,
// not one per element.
TEST(AvlWalkRange, EntersOnlySubtreesThatCanHoldTheRange) {
    // Built with compare_ints, so the insertions do not add to the count.
    avl_node* root = tree_of(range(1, 1023));
    std::vector<int> seen;
    stop_after = 0;
    comparisons = 0;
    EXPECT_EQ(avl_walk_range(root, AVL_BOUND_INCLUSIVE, as_data(500), AVL_BOUND_EXCLUSIVE,
                             as_data(504), 0, counting_compare, record_while_arg, &seen),
              1);
    EXPECT_EQ(seen, (std::vector<int>{500, 501, 502, 503}));
    // Inserting 1 to 1023 in order gives a full AVL tree of height 10, which makes the limit 40
    // comparisons for 1023 elements.
    EXPECT_LE(comparisons, 4 * avl_height(root));
    avl_free(root, nullptr);
}

// Random bounds of every kind over a random tree, against a filter of a std::set.
TEST(AvlWalkRange, RandomRangesMatchReference) {
    // A fixed seed repeats the same queries on the next run, so a failure can be reproduced.
    std::mt19937 random(4242);
    std::set<int> reference;
    // Repeated draws collapse in the set, so the comparison also needs the tree to hold each value
    // once.
    avl_node* root = random_tree(random, 300, 1, 1000, reference);
    for (int query = 0; query < 2000; ++query) {
        int lower_kind = static_cast<int>(random() % 3);
        int upper_kind = static_cast<int>(random() % 3);
        // Bounds run from 0 to 1001, one step beyond the values 1 to 1000 on each side. They are
        // drawn independently, so the lower one may exceed the upper one.
        int lower = static_cast<int>(random() % 1002);
        int upper = static_cast<int>(random() % 1002);
        int descending = static_cast<int>(random() % 2);
        std::vector<int> expected;
        for (int v : reference) {
            bool above = lower_kind == AVL_BOUND_NONE || v > lower ||
                         (v == lower && lower_kind == AVL_BOUND_INCLUSIVE);
            bool below = upper_kind == AVL_BOUND_NONE || v < upper ||
                         (v == upper && upper_kind == AVL_BOUND_INCLUSIVE);
            if (above && below) expected.push_back(v);
        }
        // The set yields ascending values, while seen holds them in the order of the walk.
        if (descending) std::reverse(expected.begin(), expected.end());
        std::vector<int> seen;
        stop_after = 0;
        ASSERT_EQ(avl_walk_range(root, lower_kind, as_data(lower), upper_kind, as_data(upper),
                                 descending, compare_ints, record_while_arg, &seen),
                  1);
        ASSERT_EQ(seen, expected) << lower_kind << ":" << lower << " .. " << upper_kind << ":"
                                  << upper << (descending ? " descending" : "");
    }
    avl_free(root, nullptr);
}

}  // namespace
