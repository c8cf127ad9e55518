/*
 * Sums the counter, the filtered divisor and the ticks, then returns board_nop's result.
 */
#include "board.h"
#include "drivers.h"

int counter_value(void); /* counter.cpp */
int stats_mean(int sample); /* stats.cpp */

int main(void) {
    long divisor = uart_divisor();
    int ticks = timer_ticks(SAMPLES);
    return board_nop(counter_value() + stats_mean((int)divisor) + ticks);
}
