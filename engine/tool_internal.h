// The pieces of one tool run, shared by the files of the tool module.
#pragma once

#include <cstdio>

#include "engine/runner.h"
#include "support/dstring.h"
#include "support/strlist.h"

// One run of one tool, from its command to its status.
struct tool_job {
    runner_job run;  // what the runner starts; run.owner is free for the caller
    bool dry;        // -v0: nothing is started
    int tool_type;
    dstring* input;
    dstring* output;
    int per_file;
    dstring* program;
    strlist* command;
    char** argv;  // over the command's words
    // The command file (null when the tool takes its words directly): its
    // name as the tool gets it, the name the clean-up deletes, and the
    // option and argument that name it to the tool.
    dstring* cmdfile;
    dstring* cmdfile_anchored;
    dstring* option;
    dstring* argument;
    char* short_argv[4];
    // The retry of a bare program name beside the control program.
    char* beside;
};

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

// Writes the command file of the job holding every word after the program
// path and points the job's start at it, or, when the target's tool takes
// no command file, points the start at the whole vector.
void tool_write_cmdfile(tool_job* job);
// Deletes the job's command file (if any) and releases what names it.
void tool_remove_cmdfile(tool_job* job);
