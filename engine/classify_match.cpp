// Extension tests that ignore letter case, and the copy-append of file lists.
#include <cctype>
#include <cstring>

#include "engine/classify.h"

namespace {

// std::tolower is undefined for negative values other than EOF, so a plain char above 127 must go
// through unsigned char first.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

// A null extension, as for an unset setting, matches nothing, while an empty one matches every
// name.
int ends_with(const char* name, const char* extension) {
    if (name == nullptr || extension == nullptr) return 0;
    size_t name_length = std::strlen(name);
    size_t extension_length = std::strlen(extension);
    if (name_length < extension_length) return 0;
    // For "A.OBJ" and ".obj" the tail starts at 5 - 4 = 1; the length check above keeps this from
    // wrapping.
    const char* tail = name + name_length - extension_length;
    for (size_t i = 0; i < extension_length; ++i) {
        if (lower(tail[i]) != lower(extension[i])) return 0;
    }
    return 1;
}

int ends_with_any(const char* name, const char* const* extensions) {
    if (extensions == nullptr) return 0;
    for (const char* const* extension = extensions; *extension != nullptr; ++extension) {
        if (ends_with(name, *extension)) return 1;
    }
    return 0;
}

void add_file(strlist* list, const char* name) { strlist_add(list, dstring_new(name)); }
