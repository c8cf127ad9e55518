// Fatal errors of the tree: the exact message on the error stream and exit
// status 1, with the exit hook given the first chance.
#include <cstdio>
#include <cstdlib>

#include "tests/unit/avl/avl_test_util.h"

namespace {

// A leaf: it has neither child, so no rotation of it is legal.
avl_node* leaf() {
    static avl_node node = {nullptr, nullptr, 1, as_data(1)};
    return &node;
}

TEST(AvlFatalDeathTest, RotationWithoutTheChildItLifts) {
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
    std::fprintf(stderr, "hook %d %s\n", code, static_cast<const char*>(arg));
}

void hook_that_exits(int code, void* arg) {
    std::fprintf(stderr, "hook %d %s\n", code, static_cast<const char*>(arg));
    std::exit(7);
}

char hook_arg[] = "arg";

TEST(AvlFatalDeathTest, ExitHookThatReturnsIsFollowedByTheMessage) {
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
