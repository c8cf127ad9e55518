// In-place quicksort of an array of fixed-size elements, the middle element
// serving as the pivot.
#include <cstddef>

#include "support/strlist.h"

namespace {

void swap_bytes(unsigned char* a, unsigned char* b, std::size_t size) {
    if (a == b) return;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char kept = a[i];
        a[i] = b[i];
        b[i] = kept;
    }
}

}  // namespace

void array_sort(void* base, uint32_t n, std::size_t element_size, array_compare_fn compare) {
    auto* first = static_cast<unsigned char*>(base);
    while (n > 1) {
        auto at = [&](uint32_t i) { return first + i * element_size; };
        swap_bytes(first, at(n / 2), element_size);
        uint32_t last = 0;
        for (uint32_t i = 1; i < n; ++i)
            if (compare(at(i), first) < 0) swap_bytes(at(++last), at(i), element_size);
        swap_bytes(first, at(last), element_size);
        // The two parts are independent, so sorting the smaller one by
        // recursion and the larger one in this loop gives the same result
        // while bounding the stack depth by log n.
        uint32_t below = last;
        uint32_t above = n - last - 1;
        if (below <= above) {
            array_sort(first, below, element_size, compare);
            first = at(last + 1);
            n = above;
        } else {
            array_sort(at(last + 1), above, element_size, compare);
            n = below;
        }
    }
}
