// What the expectations of tests/e2e/expect_paths.h have to ask the running
// system rather than the compiler.
#include "tests/e2e/expect_paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#endif

bool e2e_interrupt_shows_as_signal() {
#ifdef _WIN32
    // Wine is told by the function its ntdll adds to Windows' own.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr;
#else
    return true;
#endif
}

std::vector<e2e_stop> e2e_stop_signals() {
#ifdef _WIN32
    return {{"CTRL_C_EVENT", CTRL_C_EVENT, false},
            {"CTRL_BREAK_EVENT", CTRL_BREAK_EVENT, false},
            {"CTRL_CLOSE_EVENT", CTRL_CLOSE_EVENT, false},
            {"CTRL_LOGOFF_EVENT", CTRL_LOGOFF_EVENT, false},
            {"CTRL_SHUTDOWN_EVENT", CTRL_SHUTDOWN_EVENT, false}};
#else
    return {{"SIGINT", SIGINT, false},
            {"SIGTERM", SIGTERM, true},
            {"SIGHUP", SIGHUP, true},
            {"SIGQUIT", SIGQUIT, true},
            {"SIGPIPE", SIGPIPE, true}};
#endif
}

void e2e_forbid_core_files() {
#ifndef _WIN32
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
#endif
}
