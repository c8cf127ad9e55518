/*
 * Divides in long arithmetic, truncating: 20000000 / 153600 gives 130.
 */
#include "board.h"
#include "drivers.h"

long uart_divisor(void) {
    return BOARD_CLOCK_HZ / (16 * BOARD_UART_BAUD);
}
