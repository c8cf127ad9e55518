// What the expectations of tests/e2e/expect_paths.h have to ask the running
// system rather than the compiler.
#include "tests/e2e/expect_paths.h"

#ifdef _WIN32
#include <windows.h>
#endif

bool e2e_interrupt_shows_as_signal() {
#ifdef _WIN32
    // Wine is told by the function its ntdll adds to Windows' own.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr;
#else
    return true;
#endif
}
