// Maps a file name from the program's Windows form to the POSIX form.
#pragma once

#include <string>

// The name with every backslash turned into a slash.
inline std::string native_name(const char* name) {
    std::string native(name);
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}
