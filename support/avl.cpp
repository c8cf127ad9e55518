// Nodes, rotations, insertion, deletion and release of AVL trees. Every
// change recurses down to the place of the change and repairs heights and
// balance on the way back up, returning the new root of each subtree.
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
