// Maps a file name from the program's Windows form to the POSIX form.
//
// The mapped name lives in a buffer of its own inside the object, not on the
// heap, so that the calls that delete files need no memory: a program that
// ran out of it still cleans up.
#pragma once

#include <limits.h>

#include <cstddef>

class native_name {
   public:
    // The name with every backslash turned into a slash. A name too long
    // for any system call maps to the empty name, which every call refuses.
    explicit native_name(const char* name) {
        std::size_t length = 0;
        while (name[length] != '\0' && length < sizeof mapped) {
            mapped[length] = name[length] == '\\' ? '/' : name[length];
            ++length;
        }
        fitted = length < sizeof mapped;
        mapped[fitted ? length : 0] = '\0';
    }
    native_name(const native_name&) = delete;
    native_name& operator=(const native_name&) = delete;

    const char* c_str() const { return mapped; }
    bool fits() const { return fitted; }

   private:
    char mapped[PATH_MAX];
    bool fitted;
};
