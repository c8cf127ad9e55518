// The in-order walks of AVL trees. All eight members share one recursion;
// each adapts its own visitor to a stoppable one.
#include "support/avl.h"

namespace {

// Visits the subtree in ascending (or descending) order; 0 as soon as the
// visitor answers 0, else 1.
template <typename Visit>
int walk(avl_node* node, bool descending, const Visit& visit) {
    if (node == nullptr) return 1;
    // Both children are read before anything in this subtree is visited, so a visitor that relinks
    // or frees nodes can leave the walk holding stale pointers.
    avl_node* first = descending ? node->right : node->left;
    avl_node* last = descending ? node->left : node->right;
    // The && chain carries a stop upward: once a call yields 0, each enclosing level skips its
    // remaining node and subtree. An empty subtree yields 1, so it never counts as a stop.
    return walk(first, descending, visit) && visit(node->data) && walk(last, descending, visit);
}

void walk_all(avl_node* root, bool descending, avl_visit_fn visit) {
    walk(root, descending, [visit](void* data) {
        visit(data);
        // A constant true keeps the chain going to the last element, which is why the result of
        // walk can be dropped.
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
    // Any nonzero answer continues, negative ones included; the caller still gets plain 1 or 0.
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

// A 0 from the visitor on the very last element also returns 0, though everything was visited.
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

// With elements 1, 2, 3 and a visitor answering 0 at 2, it sees 3 and 2, and the result is 0.
int avl_walk_reverse_while(avl_node* root, avl_visit_while_fn visit) {
    return walk_while(root, true, visit);
}

int avl_walk_reverse_while_arg(avl_node* root, avl_visit_while_arg_fn visit, void* arg) {
    return walk_while_arg(root, true, visit, arg);
}
