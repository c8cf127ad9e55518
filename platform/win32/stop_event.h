// The event that the handler of the stop events (Ctrl+C and the others)
// sets, for waits elsewhere in the Windows layer that a stop must end.
#pragma once

#include <windows.h>

// Manual reset: once set it stays set, as the recorded stop does. Null until
// plat_interrupt_setup has made it.
HANDLE plat_stop_event();
