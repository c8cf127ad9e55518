// AVL trees: insertion, deletion, release and merging keep the tree a valid
// AVL tree holding the right elements and hand each element to release
// exactly once; lookups and walks agree with a reference set; the tree's
// fatal errors print their exact message and end with status 1.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "tests/unit/support/avl_fixture.h"

namespace {

// Counts release calls per element; passed as the arg of the _arg variants.
struct release_log {
    // Keyed by the element's integer value. An element that was never released has no entry, so
    // comparing the whole map with an expected one checks both which elements were released and
    // how often.
    std::map<int, int> calls;
};

// The first release of an element creates its counter at 0 and raises it to 1, so a double release
// shows up as 2. It reads the data pointer as an integer, so it fits only trees built with
// as_data.
void log_release(void* data, void* arg) {
    static_cast<release_log*>(arg)->calls[as_int(data)]++;
}

// The release callback without an arg has no other way to reach a log. A test points this at its
// own local log before it passes log_release_plain to the tree.
release_log* plain_log = nullptr;
void log_release_plain(void* data) {
    log_release(data, plain_log);
}

// Elements that compare by key only, so that equal elements can be told apart.
struct item {
    int key;
};

// Only the sign of the difference matters. The subtraction cannot overflow with the small keys
// used here; arbitrary int keys would need a comparison like the one in compare_ints.
int compare_items(void* key, void* data) {
    return static_cast<item*>(key)->key - static_cast<item*>(data)->key;
}

TEST(AvlInsert, FirstElementMakesOneLeaf) {
    // Inserting into a null root is how a tree starts, so the returned root must be kept. A leaf
    // has height 1, which leaves 0 for the empty tree.
    avl_node* root = avl_insert(nullptr, as_data(5), compare_ints);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->left, nullptr);
    EXPECT_EQ(root->right, nullptr);
    EXPECT_EQ(root->height, 1);
    EXPECT_EQ(root->data, as_data(5));
    avl_free(root, nullptr);
}

TEST(AvlInsert, AscendingOneToSevenGivesPerfectTree) {
    // Without rebalancing, ascending input would give a chain of height 7. Rotations lift 2 over 1
    // and 3, then 4 over 3 and 5, then 4 to the root when 6 arrives, and finally 6 over 5 and 7.
    // The result has 4 at the root, 2 and 6 below it and four leaves.
    avl_node* root = tree_of(range(1, 7));
    ASSERT_TRUE(is_valid_avl(root));
    EXPECT_EQ(avl_height(root), 3);
    EXPECT_EQ(as_int(root->data), 4);
    EXPECT_EQ(as_int(root->left->data), 2);
    EXPECT_EQ(as_int(root->right->data), 6);
    EXPECT_EQ(avl_count(root), 7);
    for (avl_node* child : {root->left, root->right}) {
        EXPECT_EQ(avl_height(child->left), 1);
        EXPECT_EQ(avl_height(child->right), 1);
    }
    avl_free(root, nullptr);
}

TEST(AvlInsert, EqualElementIsRejectedAndTreeUnchanged) {
    // The tree stores the addresses of these items, so the vector must not grow or be destroyed
    // while the tree is in use. This order fills the tree level by level, without a rotation.
    std::vector<item> items = {{4}, {2}, {6}, {1}, {3}, {5}, {7}};
    avl_node* root = nullptr;
    for (item& it : items) root = avl_insert(root, &it, compare_items);

    // Snapshot of every node's address, height and data in pre-order.
    struct snapshot_entry {
        avl_node* node;
        int height;
        void* data;
        bool operator==(const snapshot_entry&) const = default;
    };
    // Walks with an explicit stack. The right child is pushed before the left one, so the left is
    // popped first and the entries come out in pre-order. Null children are pushed too and dropped
    // when popped.
    auto snapshot = [](avl_node* tree) {
        std::vector<snapshot_entry> out;
        std::vector<avl_node*> stack = {tree};
        while (!stack.empty()) {
            avl_node* node = stack.back();
            stack.pop_back();
            if (node == nullptr) continue;
            out.push_back({node, node->height, node->data});
            stack.push_back(node->right);
            stack.push_back(node->left);
        }
        return out;
    };
    std::vector<snapshot_entry> before = snapshot(root);
    // Tries the root (4), the leftmost leaf (1) and the rightmost leaf (7). The std::ref wrappers
    // keep the loop from copying the items: &original has to be the address stored in the tree for
    // the lookup below to match.
    for (item& original : {std::ref(items[0]), std::ref(items[3]), std::ref(items[6])}) {
        item twin{original.key};
        // The twin has the same key at another address, so finding &original shows that the stored
        // pointer was not replaced. The twin lives for one round only, and a tree that took it in
        // would be left with a dangling pointer.
        EXPECT_EQ(avl_insert(root, &twin, compare_items), root);
        EXPECT_EQ(avl_find(root, &twin, compare_items), &original);
    }
    EXPECT_TRUE(snapshot(root) == before);
    avl_free(root, nullptr);
}

TEST(AvlInsert, NullElementIsNotStored) {
    avl_node* root = tree_of({2, 1, 3});
    // Null is also what a lookup answers when it finds nothing, so it cannot serve as an element.
    // For the same reason the integer tests use positive values: as_data(0) is a null pointer.
    EXPECT_EQ(avl_insert(root, nullptr, compare_ints), root);
    EXPECT_EQ(avl_count(root), 3);
    EXPECT_EQ(avl_insert(nullptr, nullptr, compare_ints), nullptr);
    avl_free(root, nullptr);
}

TEST(AvlDelete, NodeWithTwoChildrenTakesSuccessorData) {
    avl_node* root = tree_of(range(1, 7));
    avl_node* old_root = root;
    release_log log;
    // 4 is the root and has two children; its successor 5 is the least element of the right
    // subtree. The log must hold 4 alone: 5 only moves to another node, and releasing it would
    // leave the tree with a dead element.
    root = avl_delete_arg(root, as_data(4), compare_ints, log_release, &log);
    ASSERT_TRUE(is_valid_avl(root));
    EXPECT_EQ(root, old_root);  // the node stays and takes its successor's data
    EXPECT_EQ(as_int(root->data), 5);
    EXPECT_EQ(log.calls, (std::map<int, int>{{4, 1}}));
    EXPECT_EQ(elements_of(root), (std::vector<int>{1, 2, 3, 5, 6, 7}));
    avl_free(root, nullptr);
}

TEST(AvlDelete, AbsentKeyChangesNothing) {
    avl_node* root = tree_of(range(1, 7));
    release_log log;
    plain_log = &log;
    // One key below the least element and one above the greatest, so the search runs off either
    // end of the tree. The root pointer must come back unchanged and the release callback must
    // stay silent.
    for (int key : {0, 8}) {
        EXPECT_EQ(avl_delete(root, as_data(key), compare_ints, log_release_plain), root);
    }
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(elements_of(root), range(1, 7));
    EXPECT_EQ(avl_height(root), 3);
    EXPECT_EQ(avl_delete(nullptr, as_data(1), compare_ints, log_release_plain), nullptr);
    avl_free(root, nullptr);
}

TEST(AvlDelete, LastElementLeavesEmptyTree) {
    avl_node* root = tree_of({1});
    // A null release callback is passed wherever the elements own nothing, as with integers
    // carried in the pointer. The caller must take over the returned null, since the old root no
    // longer exists.
    EXPECT_EQ(avl_delete(root, as_data(1), compare_ints, nullptr), nullptr);
}

// Random insertions and deletions against a std::set, checking the shape and
// contents after every step and the release calls of every deletion.
TEST(AvlChange, RandomSequenceMatchesReference) {
    // The fixed seed makes a failing step repeatable with the same standard library. The
    // distribution's mapping is left to the implementation, so another library may draw other
    // values.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> value(1, 600);
    std::set<int> reference;
    avl_node* root = nullptr;
    for (int step = 0; step < 6000; ++step) {
        int v = value(random);
        // Three steps in five insert and two delete. A value's last step decides whether it is
        // present, so the tree settles at about 3/5 of the 600 values, some 360 elements. Both
        // duplicate insertions and deletions of absent values therefore occur often.
        if (random() % 5 < 3) {
            root = avl_insert(root, as_data(v), compare_ints);
            reference.insert(v);
        } else {
            // A fresh log for each deletion ties the release calls to this step. Deleting a
            // present v must give exactly {v: 1}, and deleting an absent one must give an empty
            // map.
            release_log log;
            root = avl_delete_arg(root, as_data(v), compare_ints, log_release, &log);
            std::map<int, int> expected;
            if (reference.erase(v) == 1) expected[v] = 1;
            ASSERT_EQ(log.calls, expected) << "step " << step << " deleting " << v;
        }
        // ASSERT rather than EXPECT ends the test at the first bad step, because later steps would
        // work on a tree that is already wrong and bury the cause.
        ASSERT_TRUE(is_valid_avl(root)) << "step " << step;
        ASSERT_EQ(elements_of(root), std::vector<int>(reference.begin(), reference.end()))
            << "step " << step;
        ASSERT_EQ(avl_count(root), static_cast<int>(reference.size()));
    }
    release_log log;
    EXPECT_EQ(avl_free_arg(root, log_release, &log), nullptr);
    // The number of distinct released elements and the count of 1 for each are checked separately;
    // together they show that nothing was left out and nothing was released twice.
    EXPECT_EQ(log.calls.size(), reference.size());
    for (const auto& [element, calls] : log.calls) EXPECT_EQ(calls, 1) << element;
}

// The deletion predicates answer non-zero for an element that is to go.
int is_even(void* data) {
    return as_int(data) % 2 == 0;
}
int is_multiple_of_three(void* data) {
    return as_int(data) % 3 == 0;
}

TEST(AvlDeleteIf, EvenElementsOfOneToSeven) {
    release_log log;
    plain_log = &log;
    // The temporary tree is handed over whole, and only the returned root may be used afterwards.
    // The elements to delete include the root 4 and both its children, so deletions with two
    // subtrees are covered.
    avl_node* root = avl_delete_if(tree_of(range(1, 7)), is_even, compare_ints, log_release_plain);
    EXPECT_TRUE(is_valid_avl(root));
    EXPECT_EQ(elements_of(root), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(log.calls, (std::map<int, int>{{2, 1}, {4, 1}, {6, 1}}));
    avl_free(root, nullptr);
}

TEST(AvlDeleteIf, RandomTreeKeepsTheOthers) {
    std::mt19937 random(7);
    std::set<int> reference;
    // Duplicate draws are ignored by tree and set alike, so the tree usually holds fewer than 1500
    // elements. The checks compare with the set and not with the number of draws.
    avl_node* root = random_tree(random, 1500, 1, 5000, reference);
    root = avl_delete_if(root, is_multiple_of_three, compare_ints, nullptr);
    std::erase_if(reference, [](int v) { return v % 3 == 0; });
    EXPECT_TRUE(is_valid_avl(root));
    EXPECT_EQ(elements_of(root), std::vector<int>(reference.begin(), reference.end()));
    avl_free(root, nullptr);
}

TEST(AvlFree, ReleasesEveryElementOnceAndReturnsEmptyTree) {
    release_log log;
    plain_log = &log;
    EXPECT_EQ(avl_free(tree_of(range(1, 20)), log_release_plain), nullptr);
    EXPECT_EQ(log.calls.size(), 20u);
    for (const auto& [element, calls] : log.calls) EXPECT_EQ(calls, 1) << element;
    EXPECT_EQ(avl_free(nullptr, log_release_plain), nullptr);
    EXPECT_EQ(avl_free_arg(nullptr, log_release, &log), nullptr);
}

TEST(AvlMerge, DestinationGainsNewElementsAndKeepsItsOwn) {
    // Key 3 occurs in both lists as two different items, so the address found after the merge
    // tells whose item was kept.
    std::vector<item> source_items = {{1}, {3}, {5}};
    std::vector<item> destination_items = {{3}, {4}};
    avl_node* source = nullptr;
    avl_node* destination = nullptr;
    for (item& it : source_items) source = avl_insert(source, &it, compare_items);
    for (item& it : destination_items) destination = avl_insert(destination, &it, compare_items);

    // Merging {1, 3, 5} into {3, 4} gives 1, 3, 4, 5, hence the count of 4. The destination's own
    // 3 stays, and the source keeps its three elements.
    destination = avl_merge(source, destination, compare_items);
    // The comparison has to be passed here: the default compare_ints would order the items by
    // their addresses instead of their keys.
    EXPECT_TRUE(is_valid_avl(destination, compare_items));
    EXPECT_EQ(avl_count(destination), 4);
    EXPECT_EQ(avl_find(destination, &source_items[0], compare_items), &source_items[0]);
    EXPECT_EQ(avl_find(destination, &source_items[1], compare_items), &destination_items[0]);
    EXPECT_EQ(avl_find(destination, &source_items[2], compare_items), &source_items[2]);
    EXPECT_EQ(avl_count(source), 3);
    EXPECT_EQ(avl_find(source, &source_items[1], compare_items), &source_items[1]);
    // Each tree has its own nodes and is freed by itself, but items 1 and 5 are now in both. Real
    // release callbacks on both trees would release those two twice.
    avl_free(source, nullptr);
    avl_free(destination, nullptr);
}

TEST(AvlNode, NewNodeTakesItsFields) {
    avl_node* left = new_avl_node(nullptr, nullptr, 1, as_data(1));
    avl_node* right = new_avl_node(nullptr, nullptr, 1, as_data(3));
    // The caller supplies the height, and it must agree with the children: 1 + max(1, 1) = 2, as
    // is_valid_avl confirms below. Freeing this node later takes the two leaves with it.
    avl_node* node = new_avl_node(left, right, 2, as_data(2));
    EXPECT_EQ(node->left, left);
    EXPECT_EQ(node->right, right);
    EXPECT_EQ(node->height, 2);
    EXPECT_EQ(node->data, as_data(2));
    EXPECT_TRUE(is_valid_avl(node));
    EXPECT_EQ(avl_node_size(), static_cast<int>(sizeof(avl_node)));
    EXPECT_EQ(avl_free(node, nullptr), nullptr);
}

}  // namespace

// Exact and neighbour lookups, extremes and counts.
namespace {

struct neighbour_case {
    int key;
    // 0 can mean "none" because as_int turns a null answer into 0 and no element has that value.
    int ge, gt, le, lt;  // expected elements; 0 for none
};

TEST(AvlFind, NeighboursOfSmallTree) {
    avl_node* root = tree_of({10, 20, 30});
    // Key 15 lies between elements, so ge and gt agree on 20 and le and lt on 10. Key 20 is
    // present, so ge and le give 20 itself while gt and lt step to 30 and 10. Keys 5 and 35 have
    // no neighbour on one side.
    const neighbour_case cases[] = {
        {5, 10, 10, 0, 0},    {10, 10, 20, 10, 0}, {15, 20, 20, 10, 10},
        {20, 20, 30, 20, 10}, {30, 30, 0, 30, 20}, {35, 0, 0, 30, 30},
    };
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
    // Elements lie in 2 to 2001 while the keys below run from 1 to 2002, so the first key has
    // nothing beneath it and the last has nothing above it.
    avl_node* root = random_tree(random, 400, 2, 2001, reference);
    auto element_or_0 = [&](std::set<int>::iterator it) { return it == reference.end() ? 0 : *it; };
    for (int key = 1; key <= 2002; ++key) {
        void* k = as_data(key);
        auto ge = reference.lower_bound(key);
        auto gt = reference.upper_bound(key);
        // std::set has no direct search downwards, so the element before a bound is taken. With
        // {10, 20, 30} and key 20, upper_bound is 30 and its predecessor 20 is le; lower_bound is
        // 20 and its predecessor 10 is lt. At begin() there is no predecessor, so the answer is 0.
        int le = gt == reference.begin() ? 0 : *std::prev(gt);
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

// The in-order walks and the range walk.
namespace {

std::vector<int>* visited = nullptr;  // for the visitors without an arg
int stop_after = 0;                   // the stoppable visitors answer 0 on this many'th element

void record(void* data) {
    visited->push_back(as_int(data));
}
int record_while(void* data) {
    record(data);
    // The element is recorded before the size is compared, so the one that stops the walk is still
    // in the list. With stop_after 3 the answers are 1, 1, 0. With stop_after 0 the walk never
    // stops, as the size is at least 1 by then.
    return static_cast<int>(visited->size()) != stop_after;
}
// Keeps its list in arg and does not touch visited, so tests outside the AvlWalk fixture can use
// it too. It still obeys stop_after.
int record_while_arg(void* data, void* arg) {
    static_cast<std::vector<int>*>(arg)->push_back(as_int(data));
    return static_cast<int>(static_cast<std::vector<int>*>(arg)->size()) != stop_after;
}

class AvlWalk : public testing::Test {
   protected:
    void SetUp() override {
        root = tree_of({4, 2, 6, 1, 3, 5, 7});
        // The globals outlive a test, so both are set anew here: visited would otherwise point
        // into an earlier fixture object, and stop_after could still hold another test's limit.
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
        // Lambdas without captures convert to this plain function pointer, which gives the four
        // walks one signature. Those without an arg ignore the vector and write through visited,
        // which is the same seen.
        void (*run)(avl_node*, std::vector<int>*);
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
        seen.clear();
        c.run(root, &seen);
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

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
    // Each walk runs three times: stopped at the third element it answers 0, run to the end it
    // answers 1, and on the empty tree it also answers 1, since no visitor refused. The list is
    // cleared each time because the visitors count by its size.
    for (const walk_case& c : cases) {
        seen.clear();
        stop_after = 3;
        EXPECT_EQ(c.run(root, &seen), 0) << c.name;
        EXPECT_EQ(seen, c.expected) << c.name;

        seen.clear();
        stop_after = 0;
        EXPECT_EQ(c.run(root, &seen), 1) << c.name << " to the end";
        EXPECT_EQ(seen.size(), 7u) << c.name;

        seen.clear();
        EXPECT_EQ(c.run(nullptr, &seen), 1) << c.name << " on the empty tree";
        EXPECT_TRUE(seen.empty());
    }
}

struct range_case {
    // The limits are listed lower first even for a descending walk. Where a kind is
    // AVL_BOUND_NONE, its limit is only a filler 0.
    int lower_kind, lower, upper_kind, upper, descending;
    std::vector<int> expected;
};

TEST_F(AvlWalk, RangeWalkOverOneToSeven) {
    const int none = AVL_BOUND_NONE, excl = AVL_BOUND_EXCLUSIVE, incl = AVL_BOUND_INCLUSIVE;
    // Descending changes the order and not the bounds: 3 inclusive to 6 exclusive gives 3, 4, 5 or
    // 5, 4, 3. Equal bounds yield the element only if both are inclusive. Crossed bounds such as 6
    // to 2 yield nothing in either direction; they are not swapped.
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
        // An empty range counts as completed too; only a visitor that answers 0 makes the result
        // 0.
        EXPECT_EQ(completed, 1) << name;
        EXPECT_EQ(seen, c.expected) << name;
    }
}

TEST_F(AvlWalk, RangeWalkStopsWhenVisitorSaysSo) {
    stop_after = 2;
    // A descending walk starts at the upper bound, so the visitor sees 6, then 5, and stops there
    // although 4, 3 and 2 are still in range.
    EXPECT_EQ(avl_walk_range(root, AVL_BOUND_INCLUSIVE, as_data(2), AVL_BOUND_INCLUSIVE, as_data(6),
                             1, compare_ints, record_while_arg, &seen),
              0);
    EXPECT_EQ(seen, (std::vector<int>{6, 5}));
}

int comparisons = 0;
int counting_compare(void* key, void* data) {
    // Counts calls, so a test can measure how much of the tree a walk looks at. The test sets the
    // counter to 0 just before the walk.
    ++comparisons;
    return compare_ints(key, data);
}

// A narrow range in a large tree costs comparisons along a few paths only,
// not one per element.
TEST(AvlWalkRange, EntersOnlySubtreesThatCanHoldTheRange) {
    avl_node* root = tree_of(range(1, 1023));
    std::vector<int> seen;
    stop_after = 0;
    comparisons = 0;
    EXPECT_EQ(avl_walk_range(root, AVL_BOUND_INCLUSIVE, as_data(500), AVL_BOUND_EXCLUSIVE,
                             as_data(504), 0, counting_compare, record_while_arg, &seen),
              1);
    EXPECT_EQ(seen, (std::vector<int>{500, 501, 502, 503}));
    // 1023 ascending insertions give a perfect tree of height 10, so the limit is 40 comparisons
    // for the four elements found. A walk that compared every element would need at least 1023.
    EXPECT_LE(comparisons, 4 * avl_height(root));
    avl_free(root, nullptr);
}

// Random bounds of every kind over a random tree, against a filter of a std::set.
TEST(AvlWalkRange, RandomRangesMatchReference) {
    std::mt19937 random(4242);
    std::set<int> reference;
    avl_node* root = random_tree(random, 300, 1, 1000, reference);
    for (int query = 0; query < 2000; ++query) {
        // Drawing 0 to 2 covers the three kinds only while the AVL_BOUND_ constants have these
        // values.
        int lower_kind = static_cast<int>(random() % 3);
        int upper_kind = static_cast<int>(random() % 3);
        // The limits run from 0 to 1001, one beyond the possible elements on either side. They are
        // drawn independently, so lower may exceed upper; the filter then leaves expected empty,
        // as the walk must.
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
        // The set is read in ascending order, so a descending query needs the expected list turned
        // round.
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

// Fatal errors of the tree: the exact message on the error stream and exit
// status 1, with the exit hook given the first chance.
namespace {

// A leaf: it has neither child, so no rotation of it is legal.
avl_node* leaf() {
    // Static, so the pointer stays valid after the return. The node does not come from the tree's
    // allocator and must not be passed to avl_free.
    static avl_node node = {nullptr, nullptr, 1, as_data(1)};
    return &node;
}

TEST(AvlFatalDeathTest, RotationWithoutTheChildItLifts) {
    // A right rotation lifts the left child and a left rotation the right child, so both a null
    // node and a leaf must be refused. Each call runs in a child process, and the anchors ^ and $
    // make the pattern cover its whole error output.
    EXPECT_EXIT(avl_rotate_right(nullptr), testing::ExitedWithCode(1),
                "^Illegal right rotation: unexpected NULL\n$");
    EXPECT_EXIT(avl_rotate_right(leaf()), testing::ExitedWithCode(1),
                "^Illegal right rotation: unexpected NULL\n$");
    EXPECT_EXIT(avl_rotate_left(nullptr), testing::ExitedWithCode(1),
                "^Illegal left rotation: unexpected NULL\n$");
    EXPECT_EXIT(avl_rotate_left(leaf()), testing::ExitedWithCode(1),
                "^Illegal left rotation: unexpected NULL\n$");
}

void hook_that_returns(int code, void* arg) {
    // Prints both parameters so that the expected text can check the exit status and the arg
    // handed to the hook.
    std::fprintf(stderr, "hook %d %s\n", code, static_cast<const char*>(arg));
}

void hook_that_exits(int code, void* arg) {
    std::fprintf(stderr, "hook %d %s\n", code, static_cast<const char*>(arg));
    // Status 7 differs from the tree's own 1, which shows that the hook ended the process.
    std::exit(7);
}

// An array and not a string literal, because the hook's arg is a void* and a const pointer would
// not convert to it.
char hook_arg[] = "arg";

TEST(AvlFatalDeathTest, ExitHookThatReturnsIsFollowedByTheMessage) {
    // The hook is installed inside the child process, so the parent and the other tests keep
    // running without one. The pattern fixes the order: the hook's line, the error message, then
    // the line printed because the hook came back. The brackets and dots are escaped as they are
    // special in a regular expression.
    EXPECT_EXIT(
        {
            avl_set_exit_hook(hook_that_returns, hook_arg);
            avl_rotate_left(leaf());
        },
        testing::ExitedWithCode(1),
        "^hook 1 arg\nIllegal left rotation: unexpected NULL\nNot supposed to pass "
        "exit\\(\\)\\.\\.\\.\n$");
}

TEST(AvlFatalDeathTest, ExitHookThatExitsEndsTheProcessItself) {
    // Only the hook's line may appear: the hook runs before the message is printed, so a hook that
    // exits suppresses it.
    EXPECT_EXIT(
        {
            avl_set_exit_hook(hook_that_exits, hook_arg);
            avl_rotate_right(leaf());
        },
        testing::ExitedWithCode(7), "^hook 1 arg\n$");
}

// Rotations that have their child work, the heights recomputed below first.
TEST(AvlRotate, LiftsTheChildAndRecomputesHeights) {
    avl_node* root = tree_of({2, 1, 3});
    // Lifting 1 over 2 leaves the chain 1, 2, 3 leaning right, with heights 3, 2, 1. Node 2 must
    // get its new height before node 1, which is computed from it. The order of the elements is
    // kept but the balance is not, so validity is checked only after the left rotation has brought
    // 2 back to the top.
    root = avl_rotate_right(root);
    EXPECT_EQ(as_int(root->data), 1);
    EXPECT_EQ(root->height, 3);
    EXPECT_EQ(as_int(root->right->data), 2);
    EXPECT_EQ(root->right->height, 2);
    EXPECT_EQ(elements_of(root), (std::vector<int>{1, 2, 3}));
    root = avl_rotate_left(root);
    EXPECT_EQ(as_int(root->data), 2);
    EXPECT_TRUE(is_valid_avl(root));
    avl_free(root, nullptr);
}

}  // namespace
