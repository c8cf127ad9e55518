// Text files of the engine: open with "-" for the standard streams, read one
// line at a time, write one command-line word at a time, close with a check.
// Open and close failures are reported through the installed reporter, which
// does not return.
#pragma once

#include <cstdio>

struct dstring;

enum file_error {
    FILE_ERR_OPEN_READ = 1,   // "cannot open file for reading: %s"
    FILE_ERR_OPEN_WRITE = 2,  // "cannot open file for writing: %s"
    FILE_ERR_CLOSE = 3,       // "error while closing file" (no name)
};

// Called with the error and the file name (null for FILE_ERR_CLOSE); must not
// return. Without one installed a plain message is printed and the process
// exits with status 1; should an installed one return, the process exits
// with status 1 all the same, so that no caller goes on with a failed file.
typedef void (*file_reporter)(int error, const char* name);
void file_set_reporter(file_reporter reporter);

// The name "-" stands for standard input when the mode begins with 'r' and
// for standard output otherwise.
FILE* file_open(const dstring* name, const char* mode);
// The next line without its newline, in a buffer shared by all calls and
// overwritten by the next one; null at the end of the file. A file whose last
// line ends with a newline gives one empty line after it before the null.
dstring* file_read_line(FILE* stream);
// Writes the text, in double quotes when it holds a blank and does not begin
// with a double quote already, followed by a newline when asked, else a blank.
void file_write_arg(FILE* stream, const char* text, int newline);
void file_write_arg_ds(FILE* stream, dstring* ds, int newline);
// The same form appended to a text that is written out in one piece.
void text_add_arg(dstring* text, const char* word, int newline);
// Standard input and output stay open; standard output is flushed so that
// its write errors are reported too.
void file_close(FILE* stream);
