// Interrupt handling and child processes on Windows.
//
// The system runs console control handlers in a thread of their own; ours
// only records the interrupt and sets an event. While a child runs, the wait
// wakes on that event as well as on the child's end: the interrupt is passed
// on to the child (which has not received it when only this process was
// interrupted) and the wait goes on until the child has ended.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/win32/command_line.h"
#include "platform/win32/interrupt_child.h"

namespace {

std::atomic<int> interrupt_recorded{0};
// Manual reset: once set it stays set, as the recorded interrupt does.
HANDLE interrupt_event = nullptr;

// Ctrl+C and Ctrl+Break are the interrupt; closing the console and the end
// of the session keep their default, which ends the program.
BOOL WINAPI record_interrupt(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupt_recorded = 1;
    SetEvent(interrupt_event);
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

// Waits for the child to end, passing an interrupt on to it once.
void wait_for(HANDLE child) {
    HANDLE events[] = {child, interrupt_event};
    DWORD count = interrupt_event != nullptr ? 2 : 1;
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
    if (interrupt_event == nullptr) interrupt_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (interrupt_event == nullptr) return 0;
    return SetConsoleCtrlHandler(record_interrupt, TRUE) ? 1 : 0;
}

int plat_interrupt_pending() {
    return interrupt_recorded;
}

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
    result->interrupted = interrupt_recorded || code == STATUS_CONTROL_C_EXIT;
}
