// The reporter used until a program installs its own: one line on the error
// stream, then the program ends.
#include <cstdio>
#include <cstdlib>

#include "startup/argfile_settings.h"

namespace {

// By kind; "%s" takes the file name. Kind 4 names "-f" whatever option text
// is set.
const char* const MESSAGES[] = {
    nullptr,
    "error for file \"%s\"",
    "missing terminating quote",
    "not enough memory available",
    "option -f used without file",
    "error while reading file \"%s\"",
    "maximum nesting of command files reached",
    "argument too long",
};
constexpr int MESSAGE_COUNT = static_cast<int>(sizeof MESSAGES / sizeof MESSAGES[0]);

}  // namespace

void argfile_default_reporter(int kind, const char* file_name) {
    if (kind == 0) return;
    const char* message = kind > 0 && kind < MESSAGE_COUNT ? MESSAGES[kind] : "unknown error";
    std::fprintf(stderr, "%s: ", argfile_program_name());
    std::fprintf(stderr, message, file_name != nullptr ? file_name : "");
    std::fputc('\n', stderr);
    std::exit(1);
}
