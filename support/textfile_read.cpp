// Reading the engine's text files line by line into one shared buffer.
#include <cstdio>

#include "platform/platform.h"
#include "support/dstring.h"
#include "support/textfile.h"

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
