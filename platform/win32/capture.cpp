// Starting a program with redirected standard streams on Windows, and the
// other services of the end-to-end tests.
#include "platform/capture.h"

#include <stdlib.h>
#include <windows.h>

#include <atomic>
#include <csignal>
#include <new>
#include <string>

#include "platform/win32/command_line.h"
#include "platform/win32/interrupt_child.h"

struct plat_capture {
    HANDLE process;
    bool ended;
    plat_capture_status status;
    HANDLE held_input;  // the writing end of a held standard input, or null
};

namespace {

// A program ended by Ctrl+C (the console's default handler) reads as one
// ended by the interrupt signal, as on POSIX.
plat_capture_status status_of(HANDLE process) {
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return plat_capture_status{-1, 0};
    if (code == STATUS_CONTROL_C_EXIT) return plat_capture_status{0, SIGINT};
    return plat_capture_status{static_cast<int>(code), 0};
}

// A handle the child inherits as one of its standard streams; with no name,
// standard input is the empty device and the others are ours.
HANDLE stream_for_child(const char* name, bool output, DWORD standard) {
    if (name == nullptr && output) return GetStdHandle(standard);
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    return CreateFileA(name != nullptr ? name : "NUL", output ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                       output ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A pipe whose reading end the child inherits as its standard input; the
// writing end, not inherited, comes back through *writer.
HANDLE held_input_pipe(HANDLE* writer) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE reader = INVALID_HANDLE_VALUE;
    if (!CreatePipe(&reader, writer, &inheritable, 0)) {
        *writer = nullptr;
        return INVALID_HANDLE_VALUE;
    }
    SetHandleInformation(*writer, HANDLE_FLAG_INHERIT, 0);
    return reader;
}

void close_opened(HANDLE handle, const char* name, bool output) {
    if (handle != INVALID_HANDLE_VALUE && (name != nullptr || !output)) CloseHandle(handle);
}

}  // namespace

plat_capture* plat_capture_start(const plat_capture_request* request) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE held_input = nullptr;
    startup.hStdInput = request->hold_input != 0
                            ? held_input_pipe(&held_input)
                            : stream_for_child(request->input, false, STD_INPUT_HANDLE);
    startup.hStdOutput = stream_for_child(request->output, true, STD_OUTPUT_HANDLE);
    startup.hStdError = stream_for_child(request->error, true, STD_ERROR_HANDLE);
    bool opened = startup.hStdInput != INVALID_HANDLE_VALUE &&
                  startup.hStdOutput != INVALID_HANDLE_VALUE &&
                  startup.hStdError != INVALID_HANDLE_VALUE;

    // A child inherits whether Ctrl+C is disabled; it gets the default.
    SetConsoleCtrlHandler(nullptr, FALSE);
    std::string line = plat_command_line(request->argv);
    PROCESS_INFORMATION child = {};
    bool started = opened && CreateProcessA(request->program, line.data(), nullptr, nullptr, TRUE,
                                            0, nullptr, request->work_dir, &startup, &child);
    if (request->hold_input != 0) {
        if (startup.hStdInput != INVALID_HANDLE_VALUE) CloseHandle(startup.hStdInput);
        if (!started && held_input != nullptr) CloseHandle(held_input);
    } else {
        close_opened(startup.hStdInput, request->input, false);
    }
    close_opened(startup.hStdOutput, request->output, true);
    close_opened(startup.hStdError, request->error, true);
    if (!started) return nullptr;
    CloseHandle(child.hThread);

    plat_capture* capture = new (std::nothrow) plat_capture{child.hProcess, false, {}, held_input};
    if (capture == nullptr) {
        // Without a handle nobody could wait for it: end it here.
        TerminateProcess(child.hProcess, 1);
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hProcess);
        if (held_input != nullptr) CloseHandle(held_input);
    }
    return capture;
}

void plat_capture_close_input(plat_capture* child) {
    if (child->held_input != nullptr) CloseHandle(child->held_input);
    child->held_input = nullptr;
}

int plat_capture_poll(plat_capture* child, plat_capture_status* status) {
    if (!child->ended) {
        if (WaitForSingleObject(child->process, 0) != WAIT_OBJECT_0) return 0;
        child->ended = true;
        child->status = status_of(child->process);
    }
    *status = child->status;
    return 1;
}

void plat_capture_interrupt(plat_capture* child) {
    plat_capture_signal(child, CTRL_C_EVENT);
}

void plat_capture_signal(plat_capture* child, int number) {
    if (!child->ended) plat_console_event_child(child->process, static_cast<DWORD>(number));
}

void plat_capture_wait(plat_capture* child, plat_capture_status* status) {
    plat_capture_close_input(child);
    if (!child->ended) {
        WaitForSingleObject(child->process, INFINITE);
        child->status = status_of(child->process);
    }
    *status = child->status;
    CloseHandle(child->process);
    delete child;
}

namespace {

// The first console event recorded, -1 while none has come (CTRL_C_EVENT
// is 0).
std::atomic<int> held_stop{-1};

BOOL WINAPI hold_stop(DWORD event) {
    int none = -1;
    held_stop.compare_exchange_strong(none, static_cast<int>(event));
    return TRUE;
}

}  // namespace

void plat_capture_hold_stops() {
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(hold_stop, TRUE);
}

int plat_capture_held_stop() {
    return held_stop;
}

void plat_capture_end_by(int) {
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

int plat_unsetenv(const char* name) {
    // "NAME=" removes the entry from the C runtime's copy (and from the
    // process environment, which is made sure of after it).
    std::string entry = std::string(name) + "=";
    if (_putenv(entry.c_str()) != 0) return -1;
    return SetEnvironmentVariableA(name, nullptr) || GetLastError() == ERROR_ENVVAR_NOT_FOUND ? 0
                                                                                              : -1;
}

int plat_copy_file(const char* from, const char* to) {
    return CopyFileA(from, to, FALSE) ? 0 : -1;
}

int plat_system_temp_dir(char* buffer, std::size_t size) {
    // The length without the terminator when it fits, else the size needed.
    DWORD length = GetTempPathA(static_cast<DWORD>(size), buffer);
    if (length == 0 || length >= size) return -1;
    // "C:\" keeps its backslash: without it the name would mean the current
    // directory of drive C.
    if (length > 1 && buffer[length - 1] == '\\' && buffer[length - 2] != ':') {
        buffer[length - 1] = '\0';
    }
    return 0;
}

void plat_sleep_ms(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}
