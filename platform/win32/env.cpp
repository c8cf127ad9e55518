// Environment, clock and naming conventions on Windows.
#include <stdlib.h>
#include <sys/timeb.h>
#include <windows.h>

#include <map>
#include <string>

#include "platform/platform.h"

namespace {

// The last value read of each variable; plat_getenv hands out pointers into
// it, each valid until the same variable is read again.
std::map<std::string, std::string> values_read;

}  // namespace

const char* plat_getenv(const char* name) {
    std::string value(64, '\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        // The length without the terminator when it fits, else the size
        // needed; 0 for an unset variable, and for an empty one too.
        DWORD length =
            GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.resize(length);
    }
    std::string& kept = values_read[name];
    kept = std::move(value);
    return kept.c_str();
}

int plat_setenv(const char* name, const char* value) {
    // The C runtime keeps a copy of the environment for getenv; children get
    // the process environment, which plat_getenv reads. _putenv updates the
    // copy (an empty value removes the entry there) and the process
    // environment; setting the latter afterwards keeps an empty value set.
    std::string entry = std::string(name) + "=" + value;
    if (_putenv(entry.c_str()) != 0) return -1;
    return SetEnvironmentVariableA(name, value) ? 0 : -1;
}

const char* plat_exe_suffix() {
    return ".exe";
}

int plat_missing_name_searches() {
    return 1;
}

char plat_path_list_separator() {
    return ';';
}

char plat_dir_separator() {
    return '\\';
}

int plat_posix_shell() {
    return 0;
}

void plat_clock(long* seconds, int* milliseconds) {
    struct _timeb now;
    _ftime(&now);
    *seconds = static_cast<long>(now.time);
    *milliseconds = now.millitm;
}
