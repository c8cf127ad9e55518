// Opening and closing the engine's text files, and the reporting of their
// failures.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "support/dstring.h"
#include "support/textfile.h"

namespace {

file_reporter reporter = nullptr;

[[noreturn]] void report(int error, const char* name) {
    if (reporter != nullptr) {
        reporter(error, name);
    } else if (error == FILE_ERR_CLOSE) {
        std::fputs("error while closing file\n", stderr);
    } else {
        const char* direction = error == FILE_ERR_OPEN_READ ? "reading" : "writing";
        std::fprintf(stderr, "cannot open file for %s: %s\n", direction, name);
    }
    std::exit(1);
}

}  // namespace

void file_set_reporter(file_reporter new_reporter) {
    reporter = new_reporter;
}

FILE* file_open(const dstring* name, const char* mode) {
    bool reading = mode[0] == 'r';
    // dstring_text only stores the terminator past the end, which leaves the
    // name's value as it was.
    const char* text = name != nullptr ? dstring_text(const_cast<dstring*>(name)) : nullptr;
    if (text == nullptr) text = "";
    if (std::strcmp(text, "-") == 0) return reading ? stdin : stdout;
    FILE* stream = plat_open_stream(text, mode);
    if (stream == nullptr) report(reading ? FILE_ERR_OPEN_READ : FILE_ERR_OPEN_WRITE, text);
    return stream;
}

void file_close(FILE* stream) {
    if (stream == stdin) return;
    if (stream == stdout) {
        if (std::fflush(stream) != 0 || std::ferror(stream) != 0) report(FILE_ERR_CLOSE, nullptr);
        return;
    }
    // The error indicator must be read before the stream goes away.
    bool write_failed = std::ferror(stream) != 0;
    if (std::fclose(stream) != 0 || write_failed) report(FILE_ERR_CLOSE, nullptr);
}
