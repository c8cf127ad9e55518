// The directory a program was started from, found from its invocation name.
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "support/path.h"

// The result of the last call with a name; the empty text (the current
// directory) until then, and after a failure.
static char empty_result[1] = "";
static char* kept_result = empty_result;

static void keep_result(char* result) {
    if (kept_result != empty_result) std::free(kept_result);
    kept_result = result != nullptr ? result : empty_result;
}

static char* copy_text(const char* text, std::size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The name cut after its last backslash, slash or colon; null when it has
// none of them (or when memory fails: *has_directory tells which).
static char* directory_part(const char* name, bool* has_directory) {
    std::size_t cut = 0;
    for (std::size_t i = 0; name[i] != '\0'; ++i) {
        if (std::strchr("\\/:", name[i]) != nullptr) cut = i + 1;
    }
    *has_directory = cut > 0;
    return cut > 0 ? copy_text(name, cut) : nullptr;
}

// A new text: the first dir_length characters of dir, a separator when
// needed, the file and the suffix. *dir_part receives the length of the
// directory with its separator.
static char* candidate_in(const char* dir, std::size_t dir_length, const char* file,
                          const char* suffix, std::size_t* dir_part) {
    std::size_t separator = path_needs_separator(dir, dir_length) ? 1 : 0;
    std::size_t file_length = std::strlen(file);
    std::size_t suffix_length = std::strlen(suffix);
    char* candidate =
        static_cast<char*>(std::malloc(dir_length + separator + file_length + suffix_length + 1));
    if (candidate == nullptr) return nullptr;
    std::memcpy(candidate, dir, dir_length);
    if (separator) candidate[dir_length] = plat_dir_separator();
    *dir_part = dir_length + separator;
    std::memcpy(candidate + *dir_part, file, file_length);
    std::memcpy(candidate + *dir_part + file_length, suffix, suffix_length + 1);
    return candidate;
}

// Whether the program is in the directory (the first dir_length characters
// of dir). Sets *result to the directory with its separator when it is;
// leaves it null when memory fails.
static bool found_in(const char* dir, std::size_t dir_length, const char* program,
                     const char* suffix, char** result) {
    std::size_t dir_part = 0;
    char* candidate = candidate_in(dir, dir_length, program, suffix, &dir_part);
    if (candidate == nullptr) return true;
    if (plat_file_status(candidate) == PLAT_MISSING) {
        std::free(candidate);
        return false;
    }
    candidate[dir_part] = '\0';
    *result = candidate;
    return true;
}

// The directory where the program is found: the current one (the empty
// text) first, then the elements of PATH in order; the empty text when it is
// nowhere. Null when memory fails.
static char* search_program(const char* program) {
    // The system's program search adds the executable suffix only to a name
    // that has no extension of its own.
    const char* suffix = std::strchr(program, '.') != nullptr ? "" : plat_exe_suffix();
    char* result = nullptr;
    if (found_in("", 0, program, suffix, &result)) return result;
    const char* element = plat_getenv("PATH");
    if (element == nullptr) element = "";
    const char separator = plat_path_list_separator();
    for (;;) {
        const char* end = std::strchr(element, separator);
        std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - element) : std::strlen(element);
        if (found_in(element, length, program, suffix, &result)) return result;
        if (end == nullptr) return copy_text("", 0);
        element = end + 1;
    }
}

char* program_dir(const char* name, const char* fallback, const char* relative) {
    const char* program = name != nullptr && name[0] != '\0' ? name : fallback;
    if (program != nullptr && program[0] != '\0') {
        bool has_directory = false;
        char* result = directory_part(program, &has_directory);
        if (!has_directory) result = search_program(program);
        if (result != nullptr) path_to_separator(result);
        keep_result(result);
        if (result == nullptr) return nullptr;
    }
    return relative != nullptr ? path_join(kept_result, relative) : kept_result;
}
