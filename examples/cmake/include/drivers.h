/* The drivers' interface, callable from C and C++. */
#ifndef DRIVERS_H
#define DRIVERS_H

#ifdef __cplusplus
extern "C" {
#endif

long uart_divisor(void);
int timer_ticks(int milliseconds);
int board_nop(int value); /* startup.s */

#ifdef __cplusplus
}
#endif

#endif
