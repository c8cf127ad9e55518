// Helpers of the AVL tests: elements are small positive integers carried in
// the data pointer itself, so a tree can be compared with a std::set<int>.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "support/avl.h"

inline void* as_data(int value) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}
inline int as_int(void* data) {
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

inline int compare_ints(void* key, void* data) {
    int a = as_int(key);
    int b = as_int(data);
    return a < b ? -1 : (a > b ? 1 : 0);
}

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

inline void append_data(void* data, void* arg) {
    static_cast<std::vector<void*>*>(arg)->push_back(data);
}

// Checks the stored heights and the balance of every node and the strict
// order of the in-order sequence.
inline testing::AssertionResult is_valid_avl(avl_node* root,
                                             avl_compare_fn compare = compare_ints) {
    struct checker {
        const avl_node* bad = nullptr;
        int check(const avl_node* node) {
            if (node == nullptr) return 0;
            int left = check(node->left);
            int right = check(node->right);
            int expected = 1 + (left > right ? left : right);
            bool balanced = left - right <= 1 && right - left <= 1;
            if ((node->height != expected || !balanced) && bad == nullptr) bad = node;
            return expected;
        }
    } checker;
    checker.check(root);
    if (checker.bad != nullptr) {
        return testing::AssertionFailure()
               << "node of height " << checker.bad->height << " has subtree heights "
               << avl_height(checker.bad->left) << " and " << avl_height(checker.bad->right);
    }
    std::vector<void*> in_order;
    avl_walk_arg(root, append_data, &in_order);
    for (size_t i = 1; i < in_order.size(); ++i) {
        if (compare(in_order[i - 1], in_order[i]) >= 0) {
            return testing::AssertionFailure() << "out of order at position " << i;
        }
    }
    return testing::AssertionSuccess();
}

inline std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

// A tree of count random insertions of values from low to high, with the same
// values in the reference set.
inline avl_node* random_tree(std::mt19937& random, int count, int low, int high,
                             std::set<int>& reference) {
    std::uniform_int_distribution<int> value(low, high);
    avl_node* root = nullptr;
    for (int i = 0; i < count; ++i) {
        int v = value(random);
        reference.insert(v);
        root = avl_insert(root, as_data(v), compare_ints);
    }
    return root;
}
