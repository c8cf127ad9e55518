// Stop events and child processes on Windows.
//
// The system runs console control handlers in a thread of their own; ours
// only records the event and sets an event object. While a child runs, the
// wait wakes on that object as well as on the child's end: the stop is
// passed on to the child as Ctrl+C (the child has not received it when only
// this process was given it) and the wait goes on until the child has ended.
// Children that run side by side are waited for the same way, all at once:
// a stop reaches every one of them.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/command_line.h"
#include "platform/win32/interrupt_child.h"
#include "platform/win32/stop_event.h"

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

HANDLE plat_stop_event() {
    return stop_event;
}

namespace {

// Starts the program; false when it cannot be started. Without an
// application name the system finds the program from the command line's
// first word: along its usual directories and PATH, with ".exe" added to a
// name that has no extension. Handles are inherited, the standard streams
// among them, unless `startup` names others.
bool start_process(const char* program, char* const argv[], const char* work_dir,
                   STARTUPINFOA* startup, PROCESS_INFORMATION* child) {
    std::string application;
    if (std::strcmp(program, argv[0]) != 0 && !find_program(program, &application)) return false;
    std::string line = plat_command_line(argv);
    startup->cb = sizeof *startup;
    if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), line.data(), nullptr,
                        nullptr, TRUE, 0, nullptr, work_dir, startup, child)) {
        return false;
    }
    CloseHandle(child->hThread);
    return true;
}

// How the process ended; the handle stays open.
void fill_result(HANDLE process, plat_run_result* result) {
    result->started = 1;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) result->started = 0;
    result->exit_code = static_cast<int>(code);
    result->interrupted = first_event >= 0 || code == STATUS_CONTROL_C_EXIT;
}

}  // namespace

void plat_run(const char* program, char* const argv[], plat_run_result* result) {
    *result = plat_run_result{};
    STARTUPINFOA startup = {};
    PROCESS_INFORMATION child;
    if (!start_process(program, argv, nullptr, &startup, &child)) return;
    wait_for(child.hProcess);
    fill_result(child.hProcess, result);
    CloseHandle(child.hProcess);
}

// ---- children side by side ----------------------------------------------------

struct plat_child {
    HANDLE process;
    bool passed_on;      // the interrupt has been passed on to it
    HANDLE output_file;  // the collectors, or null (one collector for both: error_file null)
    HANDLE error_file;
    std::string output;
    std::string error;
};

namespace {

std::vector<plat_child*> running_children;

// WaitForMultipleObjects takes at most this many handles; one place goes to
// the stop event.
constexpr std::size_t WAIT_LIMIT = MAXIMUM_WAIT_OBJECTS - 1;

// A file in the system's temporary directory that the child writes and this
// process reads once the child has ended; the system deletes it when the
// last handle closes, so nothing is left behind on any way out.
HANDLE new_collector() {
    char directory[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof directory, directory);
    if (length == 0 || length > sizeof directory) return nullptr;
    if (GetTempFileNameA(directory, "vk", 0, name) == 0) return nullptr;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE file = CreateFileA(
        name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(name);
        return nullptr;
    }
    return file;
}

void read_collector(HANDLE& file, std::string* text) {
    if (file == nullptr) return;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0) {
        char buffer[8192];
        DWORD got = 0;
        while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            text->append(buffer, got);
        }
    }
    CloseHandle(file);
    file = nullptr;
}

// Whether this program's standard output and error are one and the same
// file: one console, or the same file or pipe reached twice.
bool output_and_error_shared() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (output == error) return true;
    BY_HANDLE_FILE_INFORMATION first = {}, second = {};
    if (GetFileInformationByHandle(output, &first) && GetFileInformationByHandle(error, &second)) {
        return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
               first.nFileIndexHigh == second.nFileIndexHigh &&
               first.nFileIndexLow == second.nFileIndexLow;
    }
    return GetFileType(output) == FILE_TYPE_CHAR && GetFileType(error) == FILE_TYPE_CHAR;
}

void close_collectors(plat_child* child) {
    if (child->output_file != nullptr) CloseHandle(child->output_file);
    if (child->error_file != nullptr) CloseHandle(child->error_file);
    child->output_file = child->error_file = nullptr;
}

// The index of an ended child among the first `count` running ones, or -1
// after the timeout; an interrupt wakes the wait and is passed on.
// The handles are held without taking memory: the wait comes while children
// run, also on the way out after a failure to get memory.
int wait_among(std::size_t count, DWORD timeout) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    DWORD handle_count = 0;
    for (std::size_t i = 0; i < count; ++i) handles[handle_count++] = running_children[i]->process;
    if (stop_event != nullptr) handles[handle_count++] = stop_event;
    for (;;) {
        DWORD woken = WaitForMultipleObjects(handle_count, handles, FALSE, timeout);
        if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + count) {
            return static_cast<int>(woken - WAIT_OBJECT_0);
        }
        if (woken == WAIT_OBJECT_0 + count && stop_event != nullptr) {
            for (plat_child* child : running_children) plat_child_interrupt(child);
            // The event stays set: wait on the children alone from now on.
            --handle_count;
            continue;
        }
        return -1;
    }
}

}  // namespace

plat_child* plat_child_start(const plat_child_request* request) {
    // The place in the list of running children is made before the child
    // starts: a failure to get memory once it runs would end velk with a
    // child that nothing waits for, whose command file the clean-up deletes.
    running_children.reserve(running_children.size() + 1);
    auto* child = new plat_child{nullptr, false, nullptr, nullptr, {}, {}};
    STARTUPINFOA startup = {};
    if (request->collect) {
        child->output_file = new_collector();
        if (!output_and_error_shared()) child->error_file = new_collector();
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = child->output_file;
        startup.hStdError = child->error_file != nullptr ? child->error_file : child->output_file;
    }
    PROCESS_INFORMATION started;
    if (!start_process(request->program, request->argv, request->work_dir, &startup, &started)) {
        close_collectors(child);
        delete child;
        return nullptr;
    }
    child->process = started.hProcess;
    running_children.push_back(child);
    if (first_event >= 0) plat_child_interrupt(child);
    return child;
}

plat_child* plat_child_wait_any(plat_run_result* result) {
    *result = plat_run_result{};
    if (running_children.empty()) return nullptr;
    int index = -1;
    if (running_children.size() <= WAIT_LIMIT) {
        index = wait_among(running_children.size(), INFINITE);
    } else {
        // More children than one wait takes: look at every group in turn.
        while (index < 0) {
            for (std::size_t first = 0; index < 0 && first < running_children.size();
                 first += WAIT_LIMIT) {
                std::rotate(running_children.begin(), running_children.begin() + first,
                            running_children.end());
                index = wait_among(std::min(WAIT_LIMIT, running_children.size()), 10);
            }
        }
    }
    plat_child* ended = running_children[static_cast<std::size_t>(index)];
    running_children.erase(running_children.begin() + index);
    fill_result(ended->process, result);
    read_collector(ended->output_file, &ended->output);
    read_collector(ended->error_file, &ended->error);
    return ended;
}

void plat_child_output(const plat_child* child, const char** output, std::size_t* output_size,
                       const char** error, std::size_t* error_size) {
    *output = child->output.data();
    *output_size = child->output.size();
    *error = child->error.data();
    *error_size = child->error.size();
}

void plat_child_interrupt(plat_child* child) {
    if (child->passed_on) return;
    plat_interrupt_child(child->process);
    child->passed_on = true;
}

void plat_child_release(plat_child* child) {
    close_collectors(child);
    CloseHandle(child->process);
    delete child;
}

void plat_write_raw(FILE* stream, const char* data, std::size_t size) {
    std::fflush(stream);
    int previous = _setmode(_fileno(stream), _O_BINARY);
    std::fwrite(data, 1, size, stream);
    std::fflush(stream);
    if (previous != -1) _setmode(_fileno(stream), previous);
}

int plat_processor_count() {
    DWORD_PTR process_mask = 0, system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
        int count = 0;
        for (; process_mask != 0; process_mask &= process_mask - 1) ++count;
        if (count > 0) return count;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

long plat_process_id() {
    return static_cast<long>(GetCurrentProcessId());
}

int plat_stream_is_regular(FILE* stream) {
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK ? 1 : 0;
}

int plat_descriptors_free(int) {
    // A child's collectors and a command file are handles, of which a
    // process may hold millions; no C runtime descriptor is held per tool.
    return 1;
}

long long plat_monotonic_us() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<long long>(now.QuadPart / frequency.QuadPart * 1000000 +
                                  now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}
