/*
 * Keeps the latest eight samples; unfilled slots count as zero.
 */
#include "ring.h"

static int samples[8];
static int next;

void ring_put(int sample) {
    samples[next] = sample;
    next = (next + 1) % 8;
}

int ring_sum(void) {
    int sum = 0;
    for (int i = 0; i < 8; ++i) sum += samples[i];
    return sum;
}
