// Lookups in AVL trees: exact, nearest neighbours, extremes and size.
#include "support/avl.h"

namespace {

// The element nearest to the key on one side of it: above (least greater
// element) or below (greatest smaller one), the equal element itself when
// inclusive. A node beyond the key is a candidate that its inner subtree may
// improve on; any other node sends the search outward.
void* nearest(avl_node* node, void* key, avl_compare_fn compare, bool above, bool inclusive) {
    if (node == nullptr) return nullptr;
    int order = compare(key, node->data);
    if (order == 0 && inclusive) return node->data;
    bool beyond = above ? order < 0 : order > 0;
    if (!beyond) return nearest(above ? node->right : node->left, key, compare, above, inclusive);
    void* closer = nearest(above ? node->left : node->right, key, compare, above, inclusive);
    return closer != nullptr ? closer : node->data;
}

}  // namespace

void* avl_find(avl_node* root, void* key, avl_compare_fn compare) {
    if (root == nullptr) return nullptr;
    int order = compare(key, root->data);
    if (order == 0) return root->data;
    return avl_find(order < 0 ? root->left : root->right, key, compare);
}

void* avl_find_ge(avl_node* root, void* key, avl_compare_fn compare) {
    return nearest(root, key, compare, true, true);
}

void* avl_find_gt(avl_node* root, void* key, avl_compare_fn compare) {
    return nearest(root, key, compare, true, false);
}

void* avl_find_le(avl_node* root, void* key, avl_compare_fn compare) {
    return nearest(root, key, compare, false, true);
}

void* avl_find_lt(avl_node* root, void* key, avl_compare_fn compare) {
    return nearest(root, key, compare, false, false);
}

void* avl_first(avl_node* root) {
    if (root == nullptr) return nullptr;
    return root->left == nullptr ? root->data : avl_first(root->left);
}

void* avl_last(avl_node* root) {
    if (root == nullptr) return nullptr;
    return root->right == nullptr ? root->data : avl_last(root->right);
}

int avl_count(const avl_node* root) {
    if (root == nullptr) return 0;
    return 1 + avl_count(root->left) + avl_count(root->right);
}
