// Quoting an argument for a command file, so that the reader gives back the
// same single argument.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "startup/argfile_settings.h"

namespace {

char shared_empty[1] = "";

// The whole text inside one kind of quote, which it does not hold.
void enclose(const char* argument, std::size_t length, char quote, char* out) {
    out[0] = quote;
    std::memcpy(out + 1, argument, length);
    out[length + 1] = quote;
    out[length + 2] = '\0';
}

// With both kinds of quote in the text, sections of alternating quotes: each
// time the text holds the quote of the open section, that section closes and
// one of the other kind opens before the character is written.
void quote_alternating(const char* argument, char* out) {
    const char* first_single = std::strchr(argument, '\'');
    const char* first_double = std::strchr(argument, '"');
    // Open with the kind that is needed later, so the first switch comes late.
    char current = first_double < first_single ? '\'' : '"';
    char alternate = current == '"' ? '\'' : '"';
    *out++ = current;
    for (const char* p = argument; *p != '\0'; ++p) {
        if (*p == current) {
            *out++ = current;
            *out++ = alternate;
            char swap = current;
            current = alternate;
            alternate = swap;
        }
        *out++ = *p;
    }
    *out++ = current;
    *out = '\0';
}

}  // namespace

char* argfile_quote(const char* argument) {
    if (argument == nullptr || *argument == '\0') return shared_empty;
    std::size_t length = std::strlen(argument);
    // Worst case: every character opens a new section (three characters for
    // one), plus the outer quotes and the NUL.
    char* quoted = length <= (SIZE_MAX - 3) / 3
                       ? static_cast<char*>(std::malloc(3 * length + 3))
                       : nullptr;
    if (quoted == nullptr) {
        argfile_report(ARGFILE_ERR_MEMORY, nullptr);
        return nullptr;
    }
    if (std::strchr(argument, '\'') == nullptr) {
        enclose(argument, length, '\'', quoted);
    } else if (std::strchr(argument, '"') == nullptr) {
        enclose(argument, length, '"', quoted);
    } else {
        quote_alternating(argument, quoted);
    }
    return quoted;
}
