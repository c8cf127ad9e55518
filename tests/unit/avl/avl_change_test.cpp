// Insertion, deletion, release and merging keep the tree a valid AVL tree
// holding the right elements, and hand each element to release exactly once.
#include <functional>
#include <map>
#include <random>
#include <set>

#include "tests/unit/avl/avl_test_util.h"

namespace {

// Counts release calls per element; passed as the arg of the _arg variants.
struct release_log {
    // An element that was never released has no entry, so comparing the whole map shows both that
    // the right elements were released and that no others were.
    std::map<int, int> calls;
};

// The arg must point to a release_log; a first release creates the element's count at 0 and raises
// it to 1.
void log_release(void* data, void* arg) {
    static_cast<release_log*>(arg)->calls[as_int(data)]++;
}

// The variants without an arg cannot carry a log, so log_release_plain finds it here. A test must
// point this at its own log before a call that may release something.
release_log* plain_log = nullptr;
void log_release_plain(void* data) {
    log_release(data, plain_log);
}

// Elements that compare by key only, so that equal elements can be told apart.
struct item {
    int key;
};

// Negative, zero or positive as the key is less than, equal to or greater than the stored one: 3
// against 4 gives -1. The small keys used here keep the subtraction from overflowing.
int compare_items(void* key, void* data) {
    return static_cast<item*>(key)->key - static_cast<item*>(data)->key;
}

TEST(AvlInsert, FirstElementMakesOneLeaf) {
    avl_node* root = avl_insert(nullptr, as_data(5), compare_ints);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->left, nullptr);
    EXPECT_EQ(root->right, nullptr);
    EXPECT_EQ(root->height, 1);
    EXPECT_EQ(root->data, as_data(5));
    avl_free(root, nullptr);
}

// Ascending order is the case that needs rotations: without them these seven elements would form a
// chain of height 7. Rebalanced, they fill three levels, with 4 at the root, 2 and 6 below it and
// four leaves.
TEST(AvlInsert, AscendingOneToSevenGivesPerfectTree) {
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
    // In this order the elements fill the tree level by level, 4 at the root, then 2 and 6, then
    // the leaves.
    std::vector<item> items = {{4}, {2}, {6}, {1}, {3}, {5}, {7}};
    avl_node* root = nullptr;
    // The tree holds the addresses of the vector's own items, so the vector must not grow while
    // the tree is in use.
    for (item& it : items) root = avl_insert(root, &it, compare_items);

    // Snapshot of every node's address, height and data in pre-order.
    struct snapshot_entry {
        avl_node* node;
        int height;
        void* data;
        // Compares all three fields; the node's address is among them, so a tree rebuilt with the
        // same contents would not count as unchanged.
        bool operator==(const snapshot_entry&) const = default;
    };
    // Walks with a stack of its own. The right child is pushed before the left so that the left is
    // popped first, and empty children are dropped when popped.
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
    // Keys 4, 1 and 7: the root, the smallest and the largest. std::ref keeps the list from
    // copying the items; the address check below needs the vector's own item.
    for (item& original : {std::ref(items[0]), std::ref(items[3]), std::ref(items[6])}) {
        item twin{original.key};
        // The twin has an equal key but another address, so finding the original's address proves
        // that the stored element was not replaced.
        EXPECT_EQ(avl_insert(root, &twin, compare_items), root);
        EXPECT_EQ(avl_find(root, &twin, compare_items), &original);
    }
    EXPECT_TRUE(snapshot(root) == before);
    avl_free(root, nullptr);
}

// A null element leaves the tree as it was, whether it has elements or is empty.
TEST(AvlInsert, NullElementIsNotStored) {
    avl_node* root = tree_of({2, 1, 3});
    EXPECT_EQ(avl_insert(root, nullptr, compare_ints), root);
    EXPECT_EQ(avl_count(root), 3);
    EXPECT_EQ(avl_insert(nullptr, nullptr, compare_ints), nullptr);
    avl_free(root, nullptr);
}

// The root 4 has two children, and its successor is 5, the smallest element on its right. The root
// node takes over 5, and the node that held 5 goes. Only 4 may be released: 5 is still in the
// tree.
TEST(AvlDelete, NodeWithTwoChildrenTakesSuccessorData) {
    avl_node* root = tree_of(range(1, 7));
    avl_node* old_root = root;
    release_log log;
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
    // One key below the smallest element and one above the largest.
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
    // The release function may be null, and with the tree empty afterwards nothing is left to
    // free.
    EXPECT_EQ(avl_delete(root, as_data(1), compare_ints, nullptr), nullptr);
}

// Random insertions and deletions against a std::set, checking the shape and
// contents after every step and the release calls of every deletion.
TEST(AvlChange, RandomSequenceMatchesReference) {
    // The fixed seed makes a failing step repeat on the next run.
    std::mt19937 random(20240611);
    // With 6000 steps over 600 values, insertions of elements already present and deletions of
    // absent ones both come up often.
    std::uniform_int_distribution<int> value(1, 600);
    std::set<int> reference;
    avl_node* root = nullptr;
    for (int step = 0; step < 6000; ++step) {
        int v = value(random);
        // Three steps in five insert on average, so the tree tends to grow while deletions still
        // come often.
        if (random() % 5 < 3) {
            root = avl_insert(root, as_data(v), compare_ints);
            reference.insert(v);
        } else {
            // A new log for each deletion, so the comparison covers this step alone.
            release_log log;
            root = avl_delete_arg(root, as_data(v), compare_ints, log_release, &log);
            std::map<int, int> expected;
            // The set's erase returns 1 only if the value was there; for an absent one the
            // expected map stays empty, and a release call fails the step.
            if (reference.erase(v) == 1) expected[v] = 1;
            ASSERT_EQ(log.calls, expected) << "step " << step << " deleting " << v;
        }
        ASSERT_TRUE(is_valid_avl(root)) << "step " << step;
        ASSERT_EQ(elements_of(root), std::vector<int>(reference.begin(), reference.end()))
            << "step " << step;
        ASSERT_EQ(avl_count(root), static_cast<int>(reference.size()));
    }
    release_log log;
    EXPECT_EQ(avl_free_arg(root, log_release, &log), nullptr);
    // As many entries as elements left, and below each called once: none is forgotten and none
    // released twice.
    EXPECT_EQ(log.calls.size(), reference.size());
    for (const auto& [element, calls] : log.calls) EXPECT_EQ(calls, 1) << element;
}

// The predicates for avl_delete_if: a non-zero result marks the element for deletion.
int is_even(void* data) {
    return as_int(data) % 2 == 0;
}
int is_multiple_of_three(void* data) {
    return as_int(data) % 3 == 0;
}

TEST(AvlDeleteIf, EvenElementsOfOneToSeven) {
    release_log log;
    plain_log = &log;
    // Elements 2, 4 and 6 are the inner nodes of this tree, each with two children, so the
    // deletion starts where data has to move between nodes. The root may change, so the returned
    // one must be used from here on.
    avl_node* root = avl_delete_if(tree_of(range(1, 7)), is_even, compare_ints, log_release_plain);
    EXPECT_TRUE(is_valid_avl(root));
    EXPECT_EQ(elements_of(root), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(log.calls, (std::map<int, int>{{2, 1}, {4, 1}, {6, 1}}));
    avl_free(root, nullptr);
}

TEST(AvlDeleteIf, RandomTreeKeepsTheOthers) {
    std::mt19937 random(7);
    std::set<int> reference;
    avl_node* root = random_tree(random, 1500, 1, 5000, reference);
    root = avl_delete_if(root, is_multiple_of_three, compare_ints, nullptr);
    // Applies the same rule to the reference, which then holds what the tree should have kept.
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
    // An empty tree is accepted by both variants and stays empty.
    EXPECT_EQ(avl_free(nullptr, log_release_plain), nullptr);
    EXPECT_EQ(avl_free_arg(nullptr, log_release, &log), nullptr);
}

// The source holds 1, 3, 5 and the destination 3, 4. Merged, the destination holds 1, 3, 4, 5,
// four elements, because the source's 3 is turned away as a duplicate.
TEST(AvlMerge, DestinationGainsNewElementsAndKeepsItsOwn) {
    std::vector<item> source_items = {{1}, {3}, {5}};
    std::vector<item> destination_items = {{3}, {4}};
    avl_node* source = nullptr;
    avl_node* destination = nullptr;
    for (item& it : source_items) source = avl_insert(source, &it, compare_items);
    for (item& it : destination_items) destination = avl_insert(destination, &it, compare_items);

    destination = avl_merge(source, destination, compare_items);
    EXPECT_TRUE(is_valid_avl(destination, compare_items));
    EXPECT_EQ(avl_count(destination), 4);
    EXPECT_EQ(avl_find(destination, &source_items[0], compare_items), &source_items[0]);
    // Looked up by the source's item, but the destination's own item with key 3 must come back.
    EXPECT_EQ(avl_find(destination, &source_items[1], compare_items), &destination_items[0]);
    EXPECT_EQ(avl_find(destination, &source_items[2], compare_items), &source_items[2]);
    // The source keeps its three elements, so after the merge both trees hold the items with keys
    // 1 and 5.
    EXPECT_EQ(avl_count(source), 3);
    EXPECT_EQ(avl_find(source, &source_items[1], compare_items), &source_items[1]);
    // Each tree is freed separately, and with no release function, since a release from both trees
    // would reach the shared items twice.
    avl_free(source, nullptr);
    avl_free(destination, nullptr);
}

TEST(AvlNode, NewNodeTakesItsFields) {
    avl_node* left = new_avl_node(nullptr, nullptr, 1, as_data(1));
    avl_node* right = new_avl_node(nullptr, nullptr, 1, as_data(3));
    // The heights given must suit the children, 1 for a leaf and 2 for their parent, for the tree
    // to pass the validity check below.
    avl_node* node = new_avl_node(left, right, 2, as_data(2));
    EXPECT_EQ(node->left, left);
    EXPECT_EQ(node->right, right);
    EXPECT_EQ(node->height, 2);
    EXPECT_EQ(node->data, as_data(2));
    EXPECT_TRUE(is_valid_avl(node));
    EXPECT_EQ(avl_node_size(), static_cast<int>(sizeof(avl_node)));
    // Freeing the top node takes the two leaves with it, so they are not freed on their own.
    EXPECT_EQ(avl_free(node, nullptr), nullptr);
}

}  // namespace
