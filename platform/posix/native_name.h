// Maps a file name from the program's Windows form to the POSIX form.
//
// The mapped name lives in a buffer of its own inside the object, not on the
// heap, so that the calls that delete files need no memory: a program that
// ran out of it still cleans up.
#pragma once

#include <limits.h>

#include <cstddef>
#include <cstring>

class native_name {
   public:
    // The name with every backslash turned into a slash. A name too long
    // for any system call maps to the empty name, which every call refuses.
    // A name without a backslash, as nearly every name is, is used where it
    // lies.
    explicit native_name(const char* name) {
        std::size_t length = std::strlen(name);
        fitted = length < sizeof mapped;
        if (!fitted) {
            mapped[0] = '\0';
            text = mapped;
            return;
        }
        text = name;
        const char* backslash = static_cast<const char*>(std::memchr(name, '\\', length));
        if (backslash == nullptr) return;
        std::memcpy(mapped, name, length + 1);
        for (char* p = mapped + (backslash - name); *p != '\0'; ++p) {
            if (*p == '\\') *p = '/';
        }
        text = mapped;
    }
    native_name(const native_name&) = delete;
    native_name& operator=(const native_name&) = delete;

    const char* c_str() const { return text; }
    bool fits() const { return fitted; }

   private:
    const char* text;  // the name itself, or mapped
    char mapped[PATH_MAX];
    bool fitted;
};
