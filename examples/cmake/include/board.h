/* The board: register addresses and clock of the example's hardware. */
#ifndef BOARD_H
#define BOARD_H

#define BOARD_CLOCK_HZ 20000000L
#define BOARD_UART_BAUD 9600L

#endif
