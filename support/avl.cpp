// AVL trees: nodes, rotations, insertion, deletion and release, lookups
// and walks. Every change recurses down to the place of the change and
// repairs heights and balance on the way back up, returning the new root of
// each subtree.
#include "support/avl.h"

#include <cstdio>
#include <cstdlib>

namespace {

avl_exit_hook_fn exit_hook = nullptr;
void* exit_hook_arg = nullptr;

// Ends the process with status 1, giving the installed hook the first chance.
[[noreturn]] void avl_error(const char* message) {
    const int code = 1;
    if (exit_hook != nullptr) {
        exit_hook(code, exit_hook_arg);
        std::fputs(message, stderr);
        std::fputs("Not supposed to pass exit()...\n", stderr);
    } else {
        std::fputs(message, stderr);
    }
    std::exit(code);
}

void update_height(avl_node* node) {
    int left = avl_height(node->left);
    int right = avl_height(node->right);
    node->height = 1 + (left > right ? left : right);
}

// Restores the balance of a node whose subtrees are balanced and differ in
// height by at most 2. A child leaning the other way is first rotated so
// that one rotation of the node suffices. After an insertion the child never
// has equal subtrees, so the same rule serves insertion and deletion.
avl_node* rebalance(avl_node* node) {
    update_height(node);
    int left = avl_height(node->left);
    int right = avl_height(node->right);
    if (left > right + 1) {
        if (avl_height(node->left->left) < avl_height(node->left->right)) {
            node->left = avl_rotate_left(node->left);
            update_height(node);
        }
        return avl_rotate_right(node);
    }
    if (right > left + 1) {
        if (avl_height(node->right->right) < avl_height(node->right->left)) {
            node->right = avl_rotate_right(node->right);
            update_height(node);
        }
        return avl_rotate_left(node);
    }
    return node;
}

// The two shapes of release callback behind one call.
struct release_call {
    avl_release_fn plain;
    avl_release_arg_fn with_arg;
    void* arg;
};

void release(const release_call& call, void* data) {
    if (call.plain != nullptr) call.plain(data);
    if (call.with_arg != nullptr) call.with_arg(data, call.arg);
}

avl_node* delete_node(avl_node* node, void* key, avl_compare_fn compare, const release_call& call) {
    if (node == nullptr) return nullptr;
    int order = compare(key, node->data);
    if (order > 0) {
        node->right = delete_node(node->right, key, compare, call);
        return rebalance(node);
    }
    if (order < 0) {
        node->left = delete_node(node->left, key, compare, call);
        return rebalance(node);
    }
    if (node->right == nullptr || node->left == nullptr) {
        avl_node* child = node->right == nullptr ? node->left : node->right;
        release(call, node->data);
        std::free(node);
        return child;
    }
    // Two children: the successor's data moves into this node and the
    // successor's own node goes, its data untouched.
    release(call, node->data);
    node->data = avl_first(node->right);
    node->right = delete_node(node->right, node->data, compare, release_call{});
    return rebalance(node);
}

void free_nodes(avl_node* node, const release_call& call) {
    if (node == nullptr) return;
    free_nodes(node->left, call);
    free_nodes(node->right, call);
    release(call, node->data);
    std::free(node);
}

struct merge_state {
    avl_node* root;
    avl_compare_fn compare;
};

void merge_one(void* data, void* arg) {
    merge_state* state = static_cast<merge_state*>(arg);
    state->root = avl_insert(state->root, data, state->compare);
}

}  // namespace

void avl_set_exit_hook(avl_exit_hook_fn hook, void* arg) {
    exit_hook = hook;
    exit_hook_arg = arg;
}

avl_node* new_avl_node(avl_node* left, avl_node* right, int height, void* data) {
    avl_node* node = static_cast<avl_node*>(std::malloc(sizeof(avl_node)));
    if (node == nullptr) avl_error("new_avl_node(): Can't malloc\n");
    node->left = left;
    node->right = right;
    node->height = height;
    node->data = data;
    return node;
}

int avl_node_size() {
    return static_cast<int>(sizeof(avl_node));
}

int avl_height(const avl_node* node) {
    return node == nullptr ? 0 : node->height;
}

avl_node* avl_rotate_right(avl_node* node) {
    if (node == nullptr || node->left == nullptr) {
        avl_error("Illegal right rotation: unexpected NULL\n");
    }
    avl_node* pivot = node->left;
    node->left = pivot->right;
    pivot->right = node;
    update_height(node);
    update_height(pivot);
    return pivot;
}

avl_node* avl_rotate_left(avl_node* node) {
    if (node == nullptr || node->right == nullptr) {
        avl_error("Illegal left rotation: unexpected NULL\n");
    }
    avl_node* pivot = node->right;
    node->right = pivot->left;
    pivot->left = node;
    update_height(node);
    update_height(pivot);
    return pivot;
}

avl_node* avl_insert(avl_node* root, void* data, avl_compare_fn compare) {
    if (data == nullptr) return root;
    if (root == nullptr) return new_avl_node(nullptr, nullptr, 1, data);
    int order = compare(data, root->data);
    if (order == 0) return root;
    if (order < 0) {
        root->left = avl_insert(root->left, data, compare);
    } else {
        root->right = avl_insert(root->right, data, compare);
    }
    return rebalance(root);
}

avl_node* avl_delete(avl_node* root, void* key, avl_compare_fn compare, avl_release_fn release) {
    return delete_node(root, key, compare, release_call{release, nullptr, nullptr});
}

avl_node* avl_delete_arg(avl_node* root, void* key, avl_compare_fn compare,
                         avl_release_arg_fn release, void* arg) {
    return delete_node(root, key, compare, release_call{nullptr, release, arg});
}

avl_node* avl_delete_if(avl_node* root, avl_predicate_fn predicate, avl_compare_fn compare,
                        avl_release_fn release) {
    void* element = avl_first(root);
    while (element != nullptr) {
        // The successor is found before the tree changes, while the element
        // (which the release may destroy) can still serve as a key.
        void* next = avl_find_gt(root, element, compare);
        if (predicate(element) != 0) root = avl_delete(root, element, compare, release);
        element = next;
    }
    return root;
}

avl_node* avl_free(avl_node* root, avl_release_fn release) {
    free_nodes(root, release_call{release, nullptr, nullptr});
    return nullptr;
}

avl_node* avl_free_arg(avl_node* root, avl_release_arg_fn release, void* arg) {
    free_nodes(root, release_call{nullptr, release, arg});
    return nullptr;
}

avl_node* avl_merge(avl_node* source, avl_node* destination, avl_compare_fn compare) {
    merge_state state{destination, compare};
    avl_walk_arg(source, merge_one, &state);
    return state.root;
}

// Lookups in AVL trees: exact, nearest neighbours, extremes and size.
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

// The in-order walks of AVL trees. All eight members share one recursion;
// each adapts its own visitor to a stoppable one.
namespace {

// Visits the subtree in ascending (or descending) order; 0 as soon as the
// visitor answers 0, else 1.
template <typename Visit>
int walk(avl_node* node, bool descending, const Visit& visit) {
    if (node == nullptr) return 1;
    avl_node* first = descending ? node->right : node->left;
    avl_node* last = descending ? node->left : node->right;
    return walk(first, descending, visit) && visit(node->data) && walk(last, descending, visit);
}

void walk_all(avl_node* root, bool descending, avl_visit_fn visit) {
    walk(root, descending, [visit](void* data) {
        visit(data);
        return true;
    });
}

void walk_all_arg(avl_node* root, bool descending, avl_visit_arg_fn visit, void* arg) {
    walk(root, descending, [visit, arg](void* data) {
        visit(data, arg);
        return true;
    });
}

int walk_while(avl_node* root, bool descending, avl_visit_while_fn visit) {
    return walk(root, descending, [visit](void* data) { return visit(data) != 0; });
}

int walk_while_arg(avl_node* root, bool descending, avl_visit_while_arg_fn visit, void* arg) {
    return walk(root, descending, [visit, arg](void* data) { return visit(data, arg) != 0; });
}

}  // namespace

void avl_walk(avl_node* root, avl_visit_fn visit) {
    walk_all(root, false, visit);
}

void avl_walk_arg(avl_node* root, avl_visit_arg_fn visit, void* arg) {
    walk_all_arg(root, false, visit, arg);
}

int avl_walk_while(avl_node* root, avl_visit_while_fn visit) {
    return walk_while(root, false, visit);
}

int avl_walk_while_arg(avl_node* root, avl_visit_while_arg_fn visit, void* arg) {
    return walk_while_arg(root, false, visit, arg);
}

void avl_walk_reverse(avl_node* root, avl_visit_fn visit) {
    walk_all(root, true, visit);
}

void avl_walk_reverse_arg(avl_node* root, avl_visit_arg_fn visit, void* arg) {
    walk_all_arg(root, true, visit, arg);
}

int avl_walk_reverse_while(avl_node* root, avl_visit_while_fn visit) {
    return walk_while(root, true, visit);
}

int avl_walk_reverse_while_arg(avl_node* root, avl_visit_while_arg_fn visit, void* arg) {
    return walk_while_arg(root, true, visit, arg);
}

// Walks over a key range of an AVL tree. The walk enters only subtrees that
// can hold elements in range: it follows a single path down until a node in
// range splits it into a walk bounded below on one side and one bounded above
// on the other, and a subtree on the range's side of a one-sided bound's
// node in range is walked whole.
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
