// Stop events and child processes on Windows.
//
// The system runs console control handlers in a thread of their own; ours
// only records the event and sets an event object. While a child runs, the
// wait wakes on that object as well as on the child's end: the stop is
// passed on to the child as Ctrl+C (the child has not received it when only
// this process was given it) and the wait goes on until the child has ended.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/win32/command_line.h"
#include "platform/win32/interrupt_child.h"

namespace {

// The first event recorded, -1 while none has come (CTRL_C_EVENT is 0).
std::atomic<int> first_event{-1};
// Manual reset: once set it stays set, as the recorded event does.
HANDLE stop_event = nullptr;

// Ctrl+C, Ctrl+Break and the console's close, logoff and shutdown events
// all stop the program as the interrupt does. After the last three the
// system ends the process as soon as a handler returns, so the handler
// waits instead: the program cleans up and ends meanwhile (the system
// allows some seconds for it).
BOOL WINAPI record_stop(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            break;
        default:
            return FALSE;
    }
    int none = -1;
    first_event.compare_exchange_strong(none, static_cast<int>(event));
    SetEvent(stop_event);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        Sleep(INFINITE);
    }
    return TRUE;
}

// The file of a program named other than by the child's element 0, found
// by the system's search with the executable suffix; false when not found.
bool find_program(const char* program, std::string* file) {
    char found[MAX_PATH];
    DWORD length = SearchPathA(nullptr, program, ".exe", MAX_PATH, found, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    *file = found;
    return true;
}

// Waits for the child to end, passing a stop on to it once.
void wait_for(HANDLE child) {
    HANDLE events[] = {child, stop_event};
    DWORD count = stop_event != nullptr ? 2 : 1;
    // When both are set the child's end comes first: nothing to pass on.
    if (WaitForMultipleObjects(count, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        plat_interrupt_child(child);
        WaitForSingleObject(child, INFINITE);
    }
}

}  // namespace

// A program started with Ctrl+C disabled stays uninterruptible by it without
// any check here: the system does not call the handlers for Ctrl+C then.
int plat_interrupt_setup() {
    if (stop_event == nullptr) stop_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stop_event == nullptr) return 0;
    return SetConsoleCtrlHandler(record_stop, TRUE) ? 1 : 0;
}

int plat_interrupt_pending() {
    return first_event >= 0 ? 1 : 0;
}

int plat_stop_signal() {
    return first_event;
}

// The exit status of a program stopped from its console is the interrupt's:
// there is no signal to end by.
void plat_end_by_stop_signal() {}

void plat_run(const char* program, char* const argv[], plat_run_result* result) {
    *result = plat_run_result{};
    // Without an application name the system finds the program from the
    // command line's first word: along its usual directories and PATH, with
    // ".exe" added to a name that has no extension.
    std::string application;
    if (std::strcmp(program, argv[0]) != 0 && !find_program(program, &application)) return;
    std::string line = plat_command_line(argv);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    // Handles are inherited, the standard streams among them.
    if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), line.data(), nullptr,
                        nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        return;
    }
    CloseHandle(child.hThread);
    result->started = 1;
    wait_for(child.hProcess);

    DWORD code = 0;
    if (!GetExitCodeProcess(child.hProcess, &code)) result->started = 0;
    CloseHandle(child.hProcess);
    result->exit_code = static_cast<int>(code);
    result->interrupted = first_event >= 0 || code == STATUS_CONTROL_C_EXIT;
}
