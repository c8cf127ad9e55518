// Passing a stop on to one child process on Windows.
//
// A console delivers Ctrl+C (and its other control events) by running the
// system's control routine (kernel32's CtrlRoutine) in a new thread of every
// process attached to it; the routine calls the process's control handlers,
// and without one that takes the event the process ends.
// GenerateConsoleCtrlEvent cannot aim Ctrl+C at one process (only
// Ctrl+Break at a process group) and needs a console shared with the target,
// which a program started by a build system or under Wine does not have. So
// the routine is started in the child directly, as the console would start
// it: the address is the same in every process of the same word size, since
// system libraries load at one address per boot. The child then sees an
// ordinary control event; a child that ignores Ctrl+C (by its handler, or
// because it was started with Ctrl+C disabled) stays as it is, as it would
// at the console.
#pragma once

#include <windows.h>

// Gives the process the console control event (CTRL_C_EVENT,
// CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT ...). When the control routine cannot
// be started in it (a child of another word size, a protected process), the
// process is ended with the status of a program ended by Ctrl+C, so that a
// wait for it ends.
void plat_console_event_child(HANDLE process, DWORD event);

// Gives the process Ctrl+C.
inline void plat_interrupt_child(HANDLE process) {
    plat_console_event_child(process, CTRL_C_EVENT);
}
