/*
 * Checks the order that strlist_sort and array_sort produce and, for lists, how many comparisons
 * they spend. Integers go into a strlist as pointers, are sorted with by_value and are read back
 * as plain values. by_value counts its calls in a shared counter, which is reset just before each
 * list sort, so a test must read it before sorting again. The array tests sort structs in place
 * and check that whole elements move and how equal keys end up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "support/strlist.h"

namespace {

int comparisons;

// The arguments are the list elements themselves, not addresses of slots. The two comparisons
// yield -1, 0 or 1 without the overflow that subtracting could cause.
int by_value(const void* a, const void* b) {
    ++comparisons;
    int x = *static_cast<const int*>(a);
    int y = *static_cast<const int*>(b);
    return (x > y) - (x < y);
}

// A list of pointers into `values`, sorted by the pointed-to values.
std::vector<int> sorted_through_list(std::vector<int>& values) {
    strlist* list = strlist_new(0);
    // Bound by reference so that the list holds addresses inside the vector, which must not be
    // resized while the list is in use.
    for (int& v : values) strlist_add(list, &v);
    comparisons = 0;
    strlist_sort(list, by_value);
    std::vector<int> out;
    for (uint32_t i = 0; i < strlist_count(list); ++i) out.push_back(*static_cast<int*>(strlist_get(list, i)));
    strlist_free(list);
    return out;
}

std::vector<int> descending(int n) {
    std::vector<int> v;
    for (int i = n; i > 0; --i) v.push_back(i);
    return v;
}

TEST(StrlistSort, ExchangeSortBelowFifteenComparesEveryPair) {
    std::vector<int> values = descending(14);
    std::vector<int> sorted = sorted_through_list(values);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    // 14 elements form 91 pairs. The next test takes 15 elements and must stay below their 105
    // pairs, which shows that another method is used from there on.
    EXPECT_EQ(comparisons, 14 * 13 / 2);
}

TEST(StrlistSort, QuicksortFromFifteenNeedsFewerComparisons) {
    std::vector<int> values = descending(15);
    std::vector<int> sorted = sorted_through_list(values);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_LT(comparisons, 15 * 14 / 2);
}

TEST(StrlistSort, RandomListsMatchTheReferenceSort) {
    std::mt19937 random(12345);
    for (int n : {0, 1, 2, 3, 13, 14, 15, 16, 31, 100, 1000}) {
        for (int range : {3, 1000000}) {  // many duplicates, then few
            std::vector<int> values(static_cast<std::size_t>(n));
            for (int& v : values) v = static_cast<int>(random() % static_cast<unsigned>(range));
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sorted_through_list(values), expected) << n << " values below " << range;
        }
    }
}

TEST(ArraySort, SortsElementsOfAnySize) {
    struct odd {
        char key;
        char payload[2];
    };
    // The size must be free of padding so that the sort has to step and swap by three bytes.
    static_assert(sizeof(odd) == 3);
    std::vector<odd> elements;
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        char key = static_cast<char>('a' + random() % 26);
        elements.push_back(odd{key, {key, static_cast<char>(key + 1)}});
    }
    array_sort(elements.data(), static_cast<uint32_t>(elements.size()), sizeof(odd), [](const void* a, const void* b) {
        return static_cast<const odd*>(a)->key - static_cast<const odd*>(b)->key;
    });
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(elements[i - 1].key, elements[i].key);
        }
        EXPECT_EQ(elements[i].payload[0], elements[i].key);  // elements moved whole
        EXPECT_EQ(elements[i].payload[1], elements[i].key + 1);
    }
}

TEST(ArraySort, MiddlePivotDecidesTheOrderOfEqualKeys) {
    // Keys equal, tags telling them apart: the middle element becomes the
    // pivot and stays first; the rest is sorted the same way.
    struct tagged {
        int key;
        char tag;
    };
    tagged three[] = {{1, 'a'}, {1, 'b'}, {1, 'c'}};
    array_sort(three, 3, sizeof(tagged), [](const void* a, const void* b) {
        return static_cast<const tagged*>(a)->key - static_cast<const tagged*>(b)->key;
    });
    // 'b' at index 1 moves to the front, leaving 'a' and 'c'. Of these two, index 2 / 2 = 1 picks
    // 'c', which goes before 'a'.
    EXPECT_EQ(std::string({three[0].tag, three[1].tag, three[2].tag}), "bca");
}

}  // namespace
