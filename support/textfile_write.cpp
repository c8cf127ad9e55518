// Writing command-line words to the engine's text files.
#include <cstdio>
#include <cstring>

#include "support/dstring.h"
#include "support/textfile.h"

void file_write_arg(FILE* stream, const char* text, int newline) {
    if (text == nullptr) text = "";
    // A word with a blank is one word only in quotes; one that opens with a
    // quote is taken to be quoted already.
    bool quote = std::strchr(text, ' ') != nullptr && text[0] != '"';
    if (quote) std::fputc('"', stream);
    std::fputs(text, stream);
    if (quote) std::fputc('"', stream);
    std::fputs(newline ? "\n" : " ", stream);
}

void file_write_arg_ds(FILE* stream, dstring* ds, int newline) {
    file_write_arg(stream, dstring_text(ds), newline);
}
