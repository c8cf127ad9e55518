// Helpers of the AVL tests: elements are small positive integers carried in
// the data pointer itself, so a tree can be compared with a std::set<int>.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/avl.h"

// The value goes through intptr_t so that the cast to or from a pointer has matching width.
// Nothing is allocated, so a tree of such elements has no data to free. Zero would become a null
// data pointer, which is why elements start at 1.
inline void* as_data(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
inline int as_int(void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// Compares instead of subtracting, since a difference of two ints can overflow.
inline int compare_ints(void* key, void* data) {
    int a = as_int(key);
    int b = as_int(data);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// An insertion may rebalance the tree and lift another node to the top, so the returned root must
// replace the old one each time. An empty list gives a null tree.
inline avl_node* tree_of(const std::vector<int>& values) {
    avl_node* root = nullptr;
    for (int value : values) root = avl_insert(root, as_data(value), compare_ints);
    return root;
}

inline void append_int(void* data, void* arg) {
    static_cast<std::vector<int>*>(arg)->push_back(as_int(data));
}

inline std::vector<int> elements_of(avl_node* root) {
    std::vector<int> out;
    avl_walk_arg(root, append_int, &out);
    return out;
}

// Checks the stored heights and the balance of every node and the strict
// order of the in-order sequence.
inline testing::AssertionResult is_valid_avl(avl_node* root) {
    // Works from the leaves up, recomputing each height from the children and not from the stored
    // fields. A leaf gives 1 + 0 = 1.
    struct checker {
        const avl_node* bad = nullptr;
        int check(const avl_node* node) {
            // Once a bad node is known the zeros returned here are no longer real heights, so the
            // nodes above it must not overwrite the first finding.
            if (node == nullptr || bad != nullptr) return 0;
            int left = check(node->left);
            int right = check(node->right);
            int expected = 1 + (left > right ? left : right);
            if (node->height != expected || left - right > 1 || right - left > 1) {
                if (bad == nullptr) bad = node;
            }
            return expected;
        }
    } checker;
    checker.check(root);
    if (checker.bad != nullptr) {
        return testing::AssertionFailure()
               << "node " << as_int(checker.bad->data) << " has height " << checker.bad->height
               << ", subtree heights " << avl_height(checker.bad->left) << " and "
               << avl_height(checker.bad->right);
    }
    std::vector<int> in_order = elements_of(root);
    // Equal neighbours fail too, so a duplicate element is caught.
    for (size_t i = 1; i < in_order.size(); ++i) {
        if (in_order[i - 1] >= in_order[i]) {
            return testing::AssertionFailure()
                   << "out of order: " << in_order[i - 1] << " before " << in_order[i];
        }
    }
    return testing::AssertionSuccess();
}

// Both ends are included: range(1, 3) is 1, 2, 3, and a first above last gives an empty list.
inline std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}
