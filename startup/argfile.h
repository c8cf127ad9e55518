// Argument vector expansion: command files named with "-f" (or another option
// text) are replaced by the arguments read from them, "-" standing for
// standard input. Command files may name further command files; each level is
// expanded by a further pass over the whole vector.
//
// Process-wide settings (program name, reporter, filter, option text) are set
// once before the first expansion. Nothing here is re-entrant.
//
// Beyond the command files, where a program switches them on: a word that
// begins with "@" and names a readable file (a response file, as build
// systems write them for compilers of the GCC family) is replaced by the
// words of that file, read by that family's rules. Response files nest and
// mix with command files under the same limits.
#pragma once

#include <cstdio>

#include "platform/platform.h"

// Error kinds passed to the reporter. 0 means no error.
enum {
    ARGFILE_ERR_OPEN = 1,      // a command file cannot be opened (file name given)
    ARGFILE_ERR_QUOTE = 2,     // a quoted section is not closed
    ARGFILE_ERR_MEMORY = 3,    // an allocation failed
    ARGFILE_ERR_NO_FILE = 4,   // the option stands alone as the last element
    ARGFILE_ERR_READ = 5,      // reading or closing a command file failed (file name given)
    ARGFILE_ERR_NESTING = 6,   // command files nested too deep
    ARGFILE_ERR_TOO_LONG = 7,  // an argument exceeds ARGFILE_MAX_ARG characters
};

// The longest argument a command file may hold.
constexpr int ARGFILE_MAX_ARG = 4096;

// Passes over the vector before nesting is refused: 24 levels of command files
// plus the pass that finds nothing more to open.
constexpr int ARGFILE_MAX_PASSES = 25;

// Receives an error kind and, for kinds 1 and 5, the command file's name as
// written in the vector (null otherwise). For kinds 1 to 6 it must not return;
// for kind 7 it may, and reading goes on.
using argfile_reporter = void (*)(int kind, const char* file_name);

// Looks at an element before the command-file test; it may change either
// element in place. 0: not handled; 1: copy the element as it is; any other
// value: copy the element and the next one as they are. next may hold the
// terminating null pointer.
using argfile_filter = int (*)(char** element, char** next);

// Replaces command-file options in the vector by the arguments they name and
// stores the new count and vector (a fresh vector, ended by a null pointer).
// The arguments read from files are the new vector's own copies; the
// strings of the caller's vector are handed on as they are, not copied, so
// the caller keeps them while it uses the new vector. The caller's vector
// is left alone. Errors go to the reporter. Returns 1.
int argfile_expand(int* argc, char*** argv);

// Releases a vector built by argfile_expand: the strings it owns (not the
// caller's it handed on), then the array.
void argfile_free_argv(int argc, char** argv);

// Reads the next argument of a command file into the process-wide token
// buffer and returns it (valid until the next call), or null when the file
// holds no further argument. A NUL byte is stored like any other character,
// so the returned text ends at the first one.
const char* argfile_next_arg(std::FILE* stream);

// Reads the next word of a response file into the token buffer, as
// argfile_next_arg does, by the response-file rules: white space (blank,
// tab, line end, vertical tab, form feed, carriage return) separates words;
// single or double quotes group text with white space and are not kept, the
// other kind of quote standing for itself inside; a backslash takes the next
// character as it stands, inside quotes too (a final backslash is dropped).
// "" is an empty word. A quote left open reports kind 2; a word longer than
// ARGFILE_MAX_ARG reports kind 7 and, when the reporter returns, ends there
// (the character is dropped, an open quote closed with kind 2, the rest read
// as the next word).
const char* argfile_next_response_arg(std::FILE* stream);

// Switches the expansion of response files ("@file") on or off (off until
// switched on). The program name (element 0) is never taken for one.
void argfile_set_response_files(int on);

// Command and response files one expansion may open in all. The pass limit
// bounds how deep they nest, not how wide: a file that names itself twice
// doubles the work with every pass, some 16 million files before the 25th.
constexpr int ARGFILE_MAX_FILES = 1000;

// The files of the expansion: how it opens command and response files and
// asks whether a name is a directory (a response file cannot be one), each
// call as the platform's of the same kind (platform.h), and how many it may
// open in all. The platform's calls and ARGFILE_MAX_FILES, unless a test or
// a fuzz target gives files from memory instead (and, to keep an input's
// work small, fewer of them).
struct argfile_file_table {
    FILE* (*open)(const char* name, const char* mode);
    plat_file_kind (*status)(const char* name);
    int most_opened;
};
// Installs the table (copied); null puts the platform's back.
void argfile_set_file_table(const argfile_file_table* table);

// The program name for messages is always replaced (null restores the
// default "kvn_argfile"); the reporter only when one is given.
void argfile_set_reporter(const char* program_name, argfile_reporter reporter);

// Installs the filter; null removes it.
void argfile_set_filter(argfile_filter filter);

// Sets the command-file option text; null or "" switches expansion off (the
// vector is then only copied, through the filter). Returns the first
// character of the text, 0 for none.
int argfile_set_option(const char* option);

// Prints "program: text" for the kind on the error stream and exits with
// status 1; kind 0 does nothing.
void argfile_default_reporter(int kind, const char* file_name);

// Writes "argv[  i] = text" for each element to the error stream; returns the
// count.
int argfile_print_argv(int* argc, char*** argv);

// The argument in quotes such that argfile_next_arg reads it back as the same
// single argument (texts holding a newline or a carriage return excepted: a
// quoted newline reads back as a blank, a carriage return is dropped). A heap
// copy the caller frees with free(); for null or "" a shared empty text that
// must not be freed. After an allocation failure (kind 3) null.
char* argfile_quote(const char* argument);
