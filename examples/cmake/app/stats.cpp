// The running mean of the samples, through the same filter as the counter.
#include "board.h"
#include "filter.h"

extern "C" int stats_mean(int sample) {
    int mean = 0;
    for (int i = 0; i < SAMPLES; ++i) mean = smooth(mean, sample);
    return mean + static_cast<int>(BOARD_UART_BAUD / 1200);
}
