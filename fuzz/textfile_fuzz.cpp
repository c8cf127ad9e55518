// Fuzz target for file_read_line over arbitrary bytes, NUL bytes and lines
// far longer than a read chunk included.
//
// Input: the contents of the file, read through a memory stream.
//
// Besides not crashing: the lines hold no newline and, put back together
// with a newline after each but the last, give the input byte for byte; there
// is one line more than the input has newlines (the read that meets the end
// of the file gives an empty last line when the input ends in a newline);
// and after the null at the end, further reads give null again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "support/dstring.h"
#include "support/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::FILE* stream = fmemopen(input.data(), size, "r");
    FUZZ_CHECK(stream != nullptr, "no memory stream over %zu bytes", size);

    std::string rebuilt;
    std::size_t lines = 0;
    while (dstring* line = file_read_line(stream)) {
        std::string text(line->start, line->end);
        FUZZ_CHECK(text.find('\n') == std::string::npos, "line %zu holds a newline", lines);
        FUZZ_CHECK(rebuilt.size() + text.size() <= size, "more bytes read than given");
        if (lines > 0) rebuilt += '\n';
        rebuilt += text;
        ++lines;
    }
    FUZZ_CHECK(file_read_line(stream) == nullptr, "a line after the end of the file");
    std::fclose(stream);

    std::size_t newlines = 0;
    for (char c : input) newlines += c == '\n' ? 1 : 0;
    FUZZ_CHECK(lines == newlines + 1, "%zu lines from %zu newlines", lines, newlines);
    FUZZ_CHECK(rebuilt == input, "the lines do not give the input back");
    return 0;
}
