/*
 * Converts milliseconds at ten ticks each, so 1 gives 10.
 */
#include "drivers.h"

int timer_ticks(int milliseconds) {
    return milliseconds * 10;
}
