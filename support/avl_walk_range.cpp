// Walks over a key range of an AVL tree. The walk enters only subtrees that
// can hold elements in range: it follows a single path down until a node in
// range splits it into a walk bounded below on one side and one bounded above
// on the other, and a subtree on the range's side of a one-sided bound's
// node in range is walked whole.
#include "support/avl.h"

namespace {

struct range_walk {
    avl_compare_fn compare;
    avl_visit_while_arg_fn visit;
    void* arg;
    bool descending;
};

struct bound {
    int kind;
    void* key;
    bool upper;
};

// Whether a node whose element compares to the bound key as given
// (compare(key, element)) lies outside the range on the bound's side.
bool excludes(const bound& b, int order) {
    if (order == 0) return b.kind != AVL_BOUND_INCLUSIVE;
    return b.upper ? order < 0 : order > 0;
}

int walk_whole(avl_node* node, const range_walk& w) {
    if (w.descending) return avl_walk_reverse_while_arg(node, w.visit, w.arg);
    return avl_walk_while_arg(node, w.visit, w.arg);
}

// Walks the left part, visits the node and walks the right part, or the
// other way round when descending.
template <typename Left, typename Right>
int walk_split(avl_node* node, const range_walk& w, const Left& left, const Right& right) {
    if (w.descending) return right() && w.visit(node->data, w.arg) != 0 && left();
    return left() && w.visit(node->data, w.arg) != 0 && right();
}

// The inner subtree of a node is the one on the range's side (the left one
// for an upper bound): whole in range once the node is, still bounded while
// the node lies beyond the bound.
int walk_one_sided(avl_node* node, const bound& b, const range_walk& w) {
    if (node == nullptr) return 1;
    int order = w.compare(b.key, node->data);
    avl_node* inner = b.upper ? node->left : node->right;
    avl_node* outer = b.upper ? node->right : node->left;
    if (excludes(b, order)) return order == 0 ? walk_whole(inner, w) : walk_one_sided(inner, b, w);
    auto walk_inner = [&] { return walk_whole(inner, w); };
    auto walk_outer = [&] { return walk_one_sided(outer, b, w); };
    if (b.upper) return walk_split(node, w, walk_inner, walk_outer);
    return walk_split(node, w, walk_outer, walk_inner);
}

int walk_two_sided(avl_node* node, const bound& lower, const bound& upper, const range_walk& w) {
    if (node == nullptr) return 1;
    if (excludes(lower, w.compare(lower.key, node->data))) {
        return walk_two_sided(node->right, lower, upper, w);
    }
    if (excludes(upper, w.compare(upper.key, node->data))) {
        return walk_two_sided(node->left, lower, upper, w);
    }
    return walk_split(
        node, w, [&] { return walk_one_sided(node->left, lower, w); },
        [&] { return walk_one_sided(node->right, upper, w); });
}

}  // namespace

int avl_walk_below(avl_node* root, int upper_kind, void* upper_key, int descending,
                   avl_compare_fn compare, avl_visit_while_arg_fn visit, void* arg) {
    return walk_one_sided(root, bound{upper_kind, upper_key, true},
                          range_walk{compare, visit, arg, descending != 0});
}

int avl_walk_above(avl_node* root, int lower_kind, void* lower_key, int descending,
                   avl_compare_fn compare, avl_visit_while_arg_fn visit, void* arg) {
    return walk_one_sided(root, bound{lower_kind, lower_key, false},
                          range_walk{compare, visit, arg, descending != 0});
}

int avl_walk_between(avl_node* root, int lower_kind, void* lower_key, int upper_kind,
                     void* upper_key, int descending, avl_compare_fn compare,
                     avl_visit_while_arg_fn visit, void* arg) {
    return walk_two_sided(root, bound{lower_kind, lower_key, false},
                          bound{upper_kind, upper_key, true},
                          range_walk{compare, visit, arg, descending != 0});
}

int avl_walk_range(avl_node* root, int lower_kind, void* lower_key, int upper_kind, void* upper_key,
                   int descending, avl_compare_fn compare, avl_visit_while_arg_fn visit,
                   void* arg) {
    bool has_lower = lower_kind != AVL_BOUND_NONE;
    bool has_upper = upper_kind != AVL_BOUND_NONE;
    if (has_lower && has_upper) {
        return avl_walk_between(root, lower_kind, lower_key, upper_kind, upper_key, descending,
                                compare, visit, arg);
    }
    if (has_lower) {
        return avl_walk_above(root, lower_kind, lower_key, descending, compare, visit, arg);
    }
    if (has_upper) {
        return avl_walk_below(root, upper_kind, upper_key, descending, compare, visit, arg);
    }
    if (descending != 0) return avl_walk_reverse_while_arg(root, visit, arg);
    return avl_walk_while_arg(root, visit, arg);
}
