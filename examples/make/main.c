/*
 * Stores 16 scaled samples; the last eight remain, summing to 460.
 */
#include "config.h"
#include "ring.h"

int main(void) {
    for (int i = 0; i < RING_SIZE; ++i) ring_put(scale_sample(i));
    return tick_count(ring_sum());
}
