// The pieces of one tool run, shared by the files of the tool module.
#pragma once

#include <cstdio>

#include "support/dstring.h"
#include "support/strlist.h"

// The engine's own command line, for a target that registers no builder:
// program, output, error-file words, options, auxiliary file and input.
void tool_build_command(strlist* command, int tool_type, const char* program,
                        const strlist* options, dstring* input, dstring* output, dstring* aux);

// The vector of text pointers over the command's words, ending with a null
// pointer; it borrows the words. Released with tool_argv_free.
char** tool_argv(const strlist* command);
void tool_argv_free(char** argv, const strlist* command);

// The "+" line of -v: every word of the command, quoted where it holds one
// of the characters that would split or mislead a command line.
void tool_echo(const strlist* command);

// Writes one word into a command file with the target's writer (or the
// engine's own), in a form the tools' command-file reader gives back as the
// same word. The word holds no line end nor carriage return.
void tool_write_word(int tool_type, FILE* stream, const char* word);
// The first word after the program path that no command file can carry (it
// holds a line end or a carriage return), or null.
const char* tool_unwritable_word(const strlist* command);

// Runs the tool from a command file holding every word after the program
// path, or directly when the target's tool takes none. Returns the status
// of spawn_tool; the command file is gone again when this returns.
int tool_run(int tool_type, strlist* command, char** argv);
