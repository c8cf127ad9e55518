// Height-balanced binary search tree over caller-owned element pointers, used
// as an ordered set. A tree is the pointer to its root (null when empty); every
// operation that may change the shape returns the new root, which the caller
// stores in place of the old one. The tree owns its nodes, never the elements:
// element data reaches a release callback only through the delete and free
// operations, and only when the caller passes one.
//
// Element data is never null: the lookups answer null for "no element", so
// avl_insert refuses a null element as it refuses a duplicate.
#pragma once

struct avl_node {
    avl_node* left;   // smaller elements, or null
    avl_node* right;  // greater elements, or null
    int height;       // height of the subtree rooted here; a leaf has 1
    void* data;       // the caller's element
};

// Negative when the key orders before the element, 0 when equal, positive
// when after. Where the tree needs a key for an element it already holds
// (avl_delete_if, avl_merge) it passes that element's data as the key.
typedef int (*avl_compare_fn)(void* key, void* data);
typedef void (*avl_release_fn)(void* data);
typedef void (*avl_release_arg_fn)(void* data, void* arg);
typedef int (*avl_predicate_fn)(void* data);
typedef void (*avl_visit_fn)(void* data);
typedef void (*avl_visit_arg_fn)(void* data, void* arg);
// Visitors of the stoppable walks: returning 0 ends the walk.
typedef int (*avl_visit_while_fn)(void* data);
typedef int (*avl_visit_while_arg_fn)(void* data, void* arg);
// Runs before the tree ends the process on a fatal error; expected not to return.
typedef void (*avl_exit_hook_fn)(int code, void* arg);

// Kinds of the bounds of avl_walk_range.
enum avl_bound_kind {
    AVL_BOUND_NONE = 0,
    AVL_BOUND_EXCLUSIVE = 1,
    AVL_BOUND_INCLUSIVE = 2,
};

// ---- nodes and shape -----------------------------------------------------------

// A node from the general heap; ends the process when none can be had.
avl_node* new_avl_node(avl_node* left, avl_node* right, int height, void* data);
int avl_node_size();
int avl_height(const avl_node* node);  // 0 for null
// The rotations end the process when the child they lift is missing.
avl_node* avl_rotate_left(avl_node* node);
avl_node* avl_rotate_right(avl_node* node);
void avl_set_exit_hook(avl_exit_hook_fn hook, void* arg);

// ---- changes ----------------------------------------------------------------------

// A null element, or one equal to an element present, is not stored and stays
// the caller's.
avl_node* avl_insert(avl_node* root, void* data, avl_compare_fn compare);
avl_node* avl_delete(avl_node* root, void* key, avl_compare_fn compare, avl_release_fn release);
avl_node* avl_delete_arg(avl_node* root, void* key, avl_compare_fn compare,
                         avl_release_arg_fn release, void* arg);
// Deletes every element for which the predicate answers non-zero.
avl_node* avl_delete_if(avl_node* root, avl_predicate_fn predicate, avl_compare_fn compare,
                        avl_release_fn release);
// Releases every node (and, given a release callback, every element); null.
avl_node* avl_free(avl_node* root, avl_release_fn release);
avl_node* avl_free_arg(avl_node* root, avl_release_arg_fn release, void* arg);
// Inserts the elements of source into destination, which then share them;
// source is unchanged. Returns the new destination root.
avl_node* avl_merge(avl_node* source, avl_node* destination, avl_compare_fn compare);

// ---- lookups ------------------------------------------------------------------------

void* avl_find(avl_node* root, void* key, avl_compare_fn compare);
void* avl_find_ge(avl_node* root, void* key, avl_compare_fn compare);  // least >= key
void* avl_find_gt(avl_node* root, void* key, avl_compare_fn compare);  // least > key
void* avl_find_le(avl_node* root, void* key, avl_compare_fn compare);  // greatest <= key
void* avl_find_lt(avl_node* root, void* key, avl_compare_fn compare);  // greatest < key
void* avl_first(avl_node* root);
void* avl_last(avl_node* root);
int avl_count(const avl_node* root);

// ---- walks --------------------------------------------------------------------------
// In order, ascending or (reverse) descending. The stoppable (while) walks
// return 1 when they completed and 0 as soon as the visitor returned 0.

void avl_walk(avl_node* root, avl_visit_fn visit);
void avl_walk_arg(avl_node* root, avl_visit_arg_fn visit, void* arg);
int avl_walk_while(avl_node* root, avl_visit_while_fn visit);
int avl_walk_while_arg(avl_node* root, avl_visit_while_arg_fn visit, void* arg);
void avl_walk_reverse(avl_node* root, avl_visit_fn visit);
void avl_walk_reverse_arg(avl_node* root, avl_visit_arg_fn visit, void* arg);
int avl_walk_reverse_while(avl_node* root, avl_visit_while_fn visit);
int avl_walk_reverse_while_arg(avl_node* root, avl_visit_while_arg_fn visit, void* arg);

// Visits the elements between the bounds (each an avl_bound_kind with its key,
// compared as compare(bound key, element)), descending when the flag is
// non-zero. Only subtrees that can hold elements in range are entered; a
// lower bound above the upper one visits nothing. 1 when completed, 0 when
// the visitor stopped the walk.
int avl_walk_range(avl_node* root, int lower_kind, void* lower_key, int upper_kind, void* upper_key,
                   int descending, avl_compare_fn compare, avl_visit_while_arg_fn visit, void* arg);
// The one-sided and two-sided cases of avl_walk_range; their kinds are
// AVL_BOUND_EXCLUSIVE or AVL_BOUND_INCLUSIVE.
int avl_walk_below(avl_node* root, int upper_kind, void* upper_key, int descending,
                   avl_compare_fn compare, avl_visit_while_arg_fn visit, void* arg);
int avl_walk_above(avl_node* root, int lower_kind, void* lower_key, int descending,
                   avl_compare_fn compare, avl_visit_while_arg_fn visit, void* arg);
int avl_walk_between(avl_node* root, int lower_kind, void* lower_key, int upper_kind,
                     void* upper_key, int descending, avl_compare_fn compare,
                     avl_visit_while_arg_fn visit, void* arg);
