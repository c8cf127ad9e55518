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
// exits with status 1.
typedef void (*file_reporter)(int error, const char* name);
void file_set_reporter(file_reporter reporter);

FILE* file_open(const dstring* name, const char* mode);
dstring* file_read_line(FILE* stream);
void file_write_arg(FILE* stream, const char* text, int newline);
void file_write_arg_ds(FILE* stream, dstring* ds, int newline);
void file_close(FILE* stream);
