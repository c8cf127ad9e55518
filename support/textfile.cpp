// The engine's text files: opening and closing them with the reporting of
// their failures, reading line by line into one shared buffer, and writing
// command-line words.
#include "support/textfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "support/dstring.h"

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

// Reading the engine's text files line by line into one shared buffer.
namespace {

const int LINE_CAPACITY = 256;
const int CHUNK_CHARS = 255;  // characters read and appended at a time

dstring* shared_line = nullptr;

// Reads up to CHUNK_CHARS characters, stopping after a newline, and returns
// how many it stored. Counting them as they come, rather than measuring a
// terminated piece afterwards, keeps a NUL byte from cutting the line short.
// *ended tells whether the last of them was a newline.
int read_chunk(FILE* stream, char* chunk, bool* ended) {
    int count = 0;
    *ended = false;
    while (count < CHUNK_CHARS) {
        int ch = plat_stream_getc(stream);
        if (ch == EOF) break;
        chunk[count++] = static_cast<char>(ch);
        if (ch == '\n') {
            *ended = true;
            break;
        }
    }
    return count;
}

}  // namespace

dstring* file_read_line(FILE* stream) {
    // A read error ends the file as the end of the file does, so that a
    // caller reading to the end does not loop on a failing stream.
    if (std::feof(stream) || std::ferror(stream)) return nullptr;
    if (shared_line == nullptr) {
        shared_line = dstring_alloc(LINE_CAPACITY);
        if (shared_line == nullptr) return nullptr;
    }
    dstring_clear(shared_line);
    char chunk[CHUNK_CHARS];
    bool ended = false;
    while (!ended) {
        int count = read_chunk(stream, chunk, &ended);
        if (count == 0) break;
        if (ended) --count;
        if (dstring_add_bytes(shared_line, chunk, static_cast<uint32_t>(count)) != 0) {
            return nullptr;
        }
    }
    return shared_line;
}

// Writing command-line words to the engine's text files.
namespace {

// A word with a blank is one word only in quotes; one that opens with a
// quote is taken to be quoted already.
bool arg_quoted(const char* text) {
    return std::strchr(text, ' ') != nullptr && text[0] != '"';
}

}  // namespace

void file_write_arg(FILE* stream, const char* text, int newline) {
    if (text == nullptr) text = "";
    bool quote = arg_quoted(text);
    if (quote) std::fputc('"', stream);
    std::fputs(text, stream);
    if (quote) std::fputc('"', stream);
    std::fputs(newline ? "\n" : " ", stream);
}

void text_add_arg(dstring* text, const char* word, int newline) {
    if (word == nullptr) word = "";
    bool quote = arg_quoted(word);
    if (quote) dstring_add_char(text, '"');
    dstring_add(text, word);
    if (quote) dstring_add_char(text, '"');
    dstring_add_char(text, newline ? '\n' : ' ');
}

void file_write_arg_ds(FILE* stream, dstring* ds, int newline) {
    file_write_arg(stream, dstring_text(ds), newline);
}
