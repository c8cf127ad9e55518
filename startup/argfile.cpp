// Argument vector expansion: the process-wide settings, the readers of
// command-file arguments and of response-file words, quoting for command
// files, and the expansion passes that replace command-file options and
// response-file words by the arguments of their files.
#include "startup/argfile.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

// ---- settings: one instance each for the life of the process -----------------------

namespace {

constexpr const char* DEFAULT_PROGRAM_NAME = "kvn_argfile";

std::string program_name = DEFAULT_PROGRAM_NAME;
argfile_reporter reporter = argfile_default_reporter;
argfile_filter filter = nullptr;
std::string option_text = "-f";  // empty: expansion is off
bool response_files = false;
constexpr argfile_file_table PLATFORM_FILES = {plat_open_stream, plat_file_status,
                                               ARGFILE_MAX_FILES};
argfile_file_table files = PLATFORM_FILES;

// Passes an error to the installed reporter.
void argfile_report(int kind, const char* file_name) {
    reporter(kind, file_name);
}

}  // namespace

void argfile_set_reporter(const char* name, argfile_reporter new_reporter) {
    program_name = name != nullptr ? name : DEFAULT_PROGRAM_NAME;
    if (new_reporter != nullptr) reporter = new_reporter;
}

void argfile_set_filter(argfile_filter new_filter) {
    filter = new_filter;
}

int argfile_set_option(const char* option) {
    option_text = option != nullptr ? option : "";
    return static_cast<unsigned char>(option_text.c_str()[0]);
}

void argfile_set_response_files(int on) {
    response_files = on != 0;
}

void argfile_set_file_table(const argfile_file_table* table) {
    files = table != nullptr ? *table : PLATFORM_FILES;
}

// ---- the default reporter: one line on the error stream, then the program ends ------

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
    std::fprintf(stderr, "%s: ", program_name.c_str());
    std::fprintf(stderr, message, file_name != nullptr ? file_name : "");
    std::fputc('\n', stderr);
    std::exit(1);
}

// A diagnostic listing of an argument vector for the tools.
int argfile_print_argv(int* argc, char*** argv) {
    for (int i = 0; i < *argc; ++i) std::fprintf(stderr, "argv[%3d] = %s\n", i, (*argv)[i]);
    return *argc;
}

// ---- reading a command file ----------------------------------------------------------
// Reads the arguments of a command file one at a time: white space separates
// them, single or double quotes group text with blanks, and a backslash at the
// end of a line continues the argument on the next one.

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

bool is_white(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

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

// ---- reading a response file ---------------------------------------------------------
// The words of a response file, by the rules compilers of the GCC family read
// them with: no continuation lines and no special backslash before a quote;
// a backslash simply takes the next character, wherever it stands.

namespace {

bool is_response_white(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

const char* argfile_next_response_arg(std::FILE* stream) {
    token_reader reader{stream, 0};
    int c = reader.next();
    while (is_response_white(c)) c = reader.next();
    if (c == EOF) return nullptr;
    int quote = 0;  // the quote of the open section, 0 outside one
    for (; c != EOF; c = reader.next()) {
        if (c == '\\') {
            c = reader.next();
            if (c == EOF) break;
        } else if (quote == 0 && is_response_white(c)) {
            break;
        } else if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
            continue;
        } else if (quote != 0 && c == quote) {
            quote = 0;
            continue;
        }
        if (reader.full()) {
            // When the reporter lets us go on, the word ends with what is
            // stored and the rest is read as the next word.
            argfile_report(ARGFILE_ERR_TOO_LONG, nullptr);
            break;
        }
        reader.store(c);
    }
    if (quote != 0) argfile_report(ARGFILE_ERR_QUOTE, nullptr);
    token[reader.length] = '\0';
    return token;
}

// ---- quoting an argument for a command file ---------------------------------------------
// Quoting an argument for a command file, so that the reader gives back the
// same single argument.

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
    char* quoted =
        length <= (SIZE_MAX - 3) / 3 ? static_cast<char*>(std::malloc(3 * length + 3)) : nullptr;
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

// ---- the vector of an expansion pass ------------------------------------------------------

namespace {

// A growing argument vector as built by one expansion pass. It owns its
// array and the strings read from files; a string of the caller's vector is
// handed on as it is, never copied, so that each argument is copied at most
// once on its way to the program. Which strings it owns is noted in the
// array itself, one byte per element after the terminating null pointer, so
// that argfile_free_argv, given only the count and the array, releases
// exactly those. The array grows geometrically, so that a command file of a
// million arguments costs a million appends, not a million copies of an
// ever longer array.
struct argv_builder {
    char** items;
    std::size_t count;
    std::size_t capacity;
};

// The pointer slots that hold the ownership bytes of so many elements.
std::size_t flag_slots(std::size_t count) {
    return (count + sizeof(char*) - 1) / sizeof(char*);
}

// Room for the elements, the terminator and their ownership bytes.
std::size_t slots_for(std::size_t capacity) {
    return capacity + 1 + flag_slots(capacity);
}

// The ownership bytes: while the vector is built, after its whole capacity;
// once it is finished, right after the terminator.
unsigned char* flags_after(char** items, std::size_t elements) {
    return reinterpret_cast<unsigned char*>(items + elements + 1);
}

bool resize(argv_builder* builder, std::size_t capacity) {
    if (capacity > (SIZE_MAX / sizeof(char*)) / 2) return false;
    void* items = std::realloc(builder->items, slots_for(capacity) * sizeof(char*));
    if (items == nullptr) return false;
    auto grown = static_cast<char**>(items);
    // The bytes move from after the old capacity to after the new one.
    std::memmove(flags_after(grown, capacity), flags_after(grown, builder->capacity),
                 builder->count);
    builder->items = grown;
    builder->capacity = capacity;
    return true;
}

// Starts an empty vector with room for the given number of elements; false
// (after reporting kind 3) when that room cannot be had.
bool argv_builder_init(argv_builder* builder, std::size_t capacity) {
    *builder = argv_builder{nullptr, 0, 0};
    if (resize(builder, capacity > 0 ? capacity : 1)) return true;
    argfile_report(ARGFILE_ERR_MEMORY, nullptr);
    return false;
}

// Appends the string, owned by the vector from now on or the caller's; on
// failure (kind 3 reported) an owned string is released instead.
void argv_builder_add(argv_builder* builder, char* text, bool owned) {
    // The count is handed back as an int, with the terminator after it.
    bool room = builder->count < static_cast<std::size_t>(INT_MAX - 1) &&
                (builder->count < builder->capacity || resize(builder, builder->capacity * 2));
    if (!room) {
        argfile_report(ARGFILE_ERR_MEMORY, nullptr);
        if (owned) std::free(text);
        return;
    }
    flags_after(builder->items, builder->capacity)[builder->count] = owned ? 1 : 0;
    builder->items[builder->count++] = text;
}

// Appends a heap copy of the text.
void argv_builder_copy(argv_builder* builder, const char* text) {
    std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) {
        argfile_report(ARGFILE_ERR_MEMORY, nullptr);
        return;
    }
    std::memcpy(copy, text, size);
    argv_builder_add(builder, copy, true);
}

// Appends the terminating null pointer, moves the ownership bytes behind it
// and hands the vector over. The room for both was there from the start.
void argv_builder_finish(argv_builder* builder, int* argc, char*** argv) {
    std::memmove(flags_after(builder->items, builder->count),
                 flags_after(builder->items, builder->capacity), builder->count);
    builder->items[builder->count] = nullptr;
    *argc = static_cast<int>(builder->count);
    *argv = builder->items;
}

// Whether the finished vector owns its element i.
bool owns(char** argv, int argc, int i) {
    return flags_after(argv, static_cast<std::size_t>(argc))[i] != 0;
}

}  // namespace

void argfile_free_argv(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (owns(argv, argc, i)) std::free(argv[i]);
    }
    std::free(argv);
}

// ---- expansion ------------------------------------------------------------------------------
// Expansion of command-file options and response files. Each pass replaces
// the options and "@" words it finds by the arguments of their files; files
// named inside those are left for the next pass, so the number of passes
// bounds the nesting.

namespace {

constexpr const char* STDIN_NAME = "-";
constexpr const char* STDIN_PROMPT = "Enter command line options:          \n";

// What one pass reads: the current vector and the option text of this
// expansion. Its strings are handed on, never copied: the caller's stay the
// caller's, and those a vector of an earlier pass owns move to the new one,
// since the earlier one is released after the pass anyway.
struct pass_source {
    int count;
    char** items;
    bool owned;
    const std::string* option;  // empty: expansion is off
};

// Appends the element to the new vector, unless a filter has emptied it.
void pass_on(const pass_source& source, argv_builder* out, int index) {
    char*& element = source.items[index];
    if (element == nullptr) return;
    bool owned = source.owned && owns(source.items, source.count, index);
    argv_builder_add(out, element, owned);
    // Moved: the earlier vector no longer releases it.
    if (owned) element = nullptr;
}

using word_reader = const char* (*)(std::FILE* stream);

// Appends every word the reader finds in the open stream, then closes it
// unless it is standard input.
void read_words(argv_builder* out, std::FILE* stream, word_reader next_word, const char* name) {
    while (const char* word = next_word(stream)) argv_builder_copy(out, word);
    // A read error ends the words like the end of the file would; it must
    // not pass for one.
    bool failed = std::ferror(stream) != 0;
    if (stream != stdin) failed = std::fclose(stream) != 0 || failed;
    if (failed) argfile_report(ARGFILE_ERR_READ, name);
}

// Appends the arguments of the named command file; false when it cannot be
// opened.
bool read_command_file(argv_builder* out, const char* name) {
    std::FILE* stream = stdin;
    if (std::strcmp(name, STDIN_NAME) == 0) {
        std::fputs(STDIN_PROMPT, stdout);
        std::fflush(stdout);
    } else {
        stream = files.open(name, "r");
        if (stream == nullptr) {
            argfile_report(ARGFILE_ERR_OPEN, name);
            return false;
        }
    }
    read_words(out, stream, argfile_next_arg, name);
    return true;
}

// The response file an element names, opened, when it is one: the element
// begins with "@" and the rest names a file that can be read (not a
// directory). Null otherwise: the element stands for itself.
std::FILE* open_response_file(const pass_source& source, int index) {
    const char* element = source.items[index];
    if (!response_files || index == 0 || element == nullptr || element[0] != '@') return nullptr;
    const char* name = element + 1;
    if (*name == '\0' || files.status(name) == PLAT_DIRECTORY) return nullptr;
    return files.open(name, "r");
}

// Whether the element is a command-file option; if so *name is its file name
// (null when none follows, after kind 4 is reported) and *index moves past a
// separate file-name element.
bool is_command_file_option(const pass_source& source, int* index, const char** name) {
    const char* element = source.items[*index];
    const std::string& option = *source.option;
    if (option.empty() || element == nullptr ||
        std::strncmp(element, option.c_str(), option.size()) != 0) {
        return false;
    }
    *name = element + option.size();
    if (**name != '\0') return true;
    if (*index + 1 >= source.count || source.items[*index + 1] == nullptr) {
        argfile_report(ARGFILE_ERR_NO_FILE, nullptr);
        *name = nullptr;
        return true;
    }
    *name = source.items[++*index];
    return true;
}

// One pass: 1 when it opened a command or response file, 0 when not, -1
// when the new vector could not be started. *files_left counts down the
// files the expansion may still open; once none are left, kind 6 is
// reported, it becomes -1, and the remaining command-file options and
// response files stay unexpanded.
int run_pass(const pass_source& source, int* new_count, char*** new_items, int* files_left) {
    argv_builder out;
    if (!argv_builder_init(&out, 2 * static_cast<std::size_t>(source.count))) return -1;
    const argfile_filter pass_filter = filter;
    int opened = 0;
    for (int i = 0; i < source.count; ++i) {
        int handled =
            pass_filter != nullptr ? pass_filter(&source.items[i], &source.items[i + 1]) : 0;
        if (handled != 0) {
            pass_on(source, &out, i);
            if (handled != 1 && ++i < source.count) pass_on(source, &out, i);
            continue;
        }
        const char* name = nullptr;
        int option_at = i;
        std::FILE* response = nullptr;
        if (!is_command_file_option(source, &i, &name)) {
            response = open_response_file(source, i);
            if (response == nullptr) {
                pass_on(source, &out, i);
                continue;
            }
            name = source.items[i] + 1;
        }
        if (name == nullptr) continue;  // the option without a file, reported
        if (*files_left <= 0) {
            if (response != nullptr) std::fclose(response);
            if (*files_left == 0) argfile_report(ARGFILE_ERR_NESTING, nullptr);
            *files_left = -1;
            for (; option_at <= i; ++option_at) pass_on(source, &out, option_at);
            continue;
        }
        --*files_left;
        if (response != nullptr) {
            read_words(&out, response, argfile_next_response_arg, name);
            opened = 1;
        } else if (read_command_file(&out, name)) {
            opened = 1;
        }
    }
    argv_builder_finish(&out, new_count, new_items);
    return opened;
}

}  // namespace

int argfile_expand(int* argc, char*** argv) {
    // Taken once, so that the option in force stays the same for every pass.
    const std::string option = option_text;
    pass_source source{*argc, *argv, false, &option};
    int files_left = files.most_opened;
    for (int pass = 1;; ++pass) {
        if (pass > ARGFILE_MAX_PASSES) {
            argfile_report(ARGFILE_ERR_NESTING, nullptr);
            break;
        }
        int new_count = 0;
        char** new_items = nullptr;
        int opened = run_pass(source, &new_count, &new_items, &files_left);
        if (opened < 0) break;
        if (source.owned) argfile_free_argv(source.count, source.items);
        source = pass_source{new_count, new_items, true, &option};
        if (opened == 0 || files_left < 0) break;
    }
    *argc = source.count;
    *argv = source.items;
    return 1;
}
