// Starting the console's control routine in a child process.
#include "platform/win32/interrupt_child.h"

namespace {

LPTHREAD_START_ROUTINE control_routine() {
    FARPROC address = GetProcAddress(GetModuleHandleA("kernel32.dll"), "CtrlRoutine");
    // Through the generic function type, which converts to any other
    // without a warning.
    return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

void plat_console_event_child(HANDLE process, DWORD event) {
    LPTHREAD_START_ROUTINE routine = control_routine();
    HANDLE thread =
        routine != nullptr
            ? CreateRemoteThread(process, nullptr, 0, routine,
                                 reinterpret_cast<void*>(static_cast<INT_PTR>(event)), 0, nullptr)
            : nullptr;
    if (thread != nullptr) {
        CloseHandle(thread);
        return;
    }
    TerminateProcess(process, STATUS_CONTROL_C_EXIT);
}
