// Environment, clock and naming conventions on POSIX.
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"

// Answers environment and clock queries through the C library and naming questions with fixed
// values, keeping no state of its own.
const char* plat_getenv(const char* name) {
    return std::getenv(name);
}

int plat_setenv(const char* name, const char* value) {
    // The 1 lets a variable that is already set be overwritten.
    return setenv(name, value, 1) == 0 ? 0 : -1;
}

const char* plat_exe_suffix() {
    return "";
}

int plat_missing_name_searches() {
    return 0;
}

char plat_path_list_separator() {
    return ':';
}

char plat_dir_separator() {
    return '/';
}

int plat_posix_shell() {
    return 1;
}

void plat_clock(long* seconds, int* milliseconds) {
    struct timespec now;
    // Nanoseconds stay below 1000000000, so the division below cuts to 0 through 999: 1999999
    // gives 1.
    clock_gettime(CLOCK_REALTIME, &now);
    *seconds = static_cast<long>(now.tv_sec);
    *milliseconds = static_cast<int>(now.tv_nsec / 1000000);
}
