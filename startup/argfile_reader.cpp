// Reads the arguments of a command file one at a time: white space separates
// them, single or double quotes group text with blanks, and a backslash at the
// end of a line continues the argument on the next one.
#include "platform/platform.h"
#include "startup/argfile_settings.h"

namespace {

// One more than the limit, because a backslash pair inside quotes is stored
// whole when the limit is one character away, and one for the NUL.
char token[ARGFILE_MAX_ARG + 2];

struct token_reader {
    std::FILE* stream;
    int length;  // characters stored in token

    int next() { return plat_stream_getc(stream); }
    void store(int c) { token[length++] = static_cast<char>(c); }
    bool full() const { return length >= ARGFILE_MAX_ARG; }
};

bool is_white(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first character that is not white space, or EOF.
int skip_white(token_reader& reader) {
    int c;
    do {
        c = reader.next();
    } while (is_white(c));
    return c;
}

// After a backslash and a newline: the first character that is not a blank,
// tab or carriage return. Nothing is stored meanwhile, so the length limit
// needs no test here: it was tested for the backslash.
int skip_continuation(token_reader& reader) {
    int c;
    do {
        c = reader.next();
    } while (c == ' ' || c == '\t' || c == '\r');
    return c;
}

// Reads a quoted section up to the closing quote (already past the opening
// one). A newline inside becomes a blank, a carriage return is dropped.
void read_quoted(token_reader& reader, int quote) {
    for (;;) {
        int c = reader.next();
        if (c == EOF) {
            argfile_report(ARGFILE_ERR_QUOTE, nullptr);
            return;
        }
        if (reader.full()) {
            // When the reporter lets us go on the section ends here; what
            // follows is read as unquoted text.
            argfile_report(ARGFILE_ERR_TOO_LONG, nullptr);
            if (c != quote) argfile_report(ARGFILE_ERR_QUOTE, nullptr);
            return;
        }
        if (c == quote) return;
        if (c == '\n') {
            reader.store(' ');
        } else if (c == '\\') {
            int after = reader.next();
            if (after == EOF) {
                argfile_report(ARGFILE_ERR_QUOTE, nullptr);
                return;
            }
            if (after == '\n') continue;
            reader.store('\\');
            // A backslash before the closing quote is kept and the quote still
            // closes, so that a quoted directory name may end in a backslash.
            if (after == quote) return;
            reader.store(after);
        } else if (c != '\r') {
            reader.store(c);
        }
    }
}

}  // namespace

const char* argfile_next_arg(std::FILE* stream) {
    token_reader reader{stream, 0};
    int c = skip_white(reader);
    if (c == EOF) return nullptr;
    while (c != EOF) {
        if (reader.full()) {
            // When the reporter lets us go on, the argument ends with what is
            // stored, this character is dropped and the rest is read as the
            // next argument.
            argfile_report(ARGFILE_ERR_TOO_LONG, nullptr);
            break;
        }
        if (is_white(c)) break;
        if (c == '"' || c == '\'') {
            read_quoted(reader, c);
            c = reader.next();
        } else if (c == '\\') {
            int after = reader.next();
            if (after == '\n') {
                c = skip_continuation(reader);
                continue;
            }
            reader.store('\\');
            // Any other character after the backslash goes through the same
            // rules again, so a backslash before a quote still opens a section.
            c = after;
        } else {
            reader.store(c);
            c = reader.next();
        }
    }
    token[reader.length] = '\0';
    return token;
}
