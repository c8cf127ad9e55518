// Root prefixes and separator forms of Windows-style names.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "support/path.h"
#include "support/path_internal.h"

// Splits Windows-style names into a root prefix, kept as written, and a tail whose separators can
// be unified. path_copy_split measures the prefix with path_root_length and gives the tail slashes
// to work with; path_to_separator later turns them into the platform's form.
std::size_t path_root_length(const char* path) {
    if (path[0] != '\0' && path[1] == ':') return 2;
    if (path[0] == '\\' && path[1] == '\\') {
        // In "\\srv\dir" the search starts at index 2 and stops at index 5, so the prefix is
        // "\\srv".
        const char* next = std::strchr(path + 2, '\\');
        return next != nullptr ? static_cast<std::size_t>(next - path) : 2;
    }
    return 0;
}

std::size_t path_copy_split(char* dest, const char* path, std::size_t* root_end) {
    std::size_t root = path_root_length(path);
    std::size_t length = std::strlen(path);
    // The extra byte is the NUL, so dest needs strlen(path) + 1 bytes.
    std::memcpy(dest, path, length + 1);
    for (std::size_t i = root; i < length; ++i) {
        if (dest[i] == '\\') dest[i] = '/';
    }
    *root_end = root;
    return length;
}

char* path_split_root(const char* path, int* root_end) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    if (copy == nullptr) return nullptr;
    std::size_t root = 0;
    path_copy_split(copy, path, &root);
    *root_end = static_cast<int>(root);
    return copy;
}

// This converts a root prefix too; a caller that must keep one passes the text after it, as
// path_join does.
void path_to_separator(char* text) {
    const char separator = plat_dir_separator();
    for (; *text != '\0'; ++text) {
        if (*text == '/' || *text == '\\') *text = separator;
    }
}

bool path_needs_separator(const char* dir, std::size_t length) {
    return length > 0 && std::strchr("\\/:", dir[length - 1]) == nullptr;
}
