// Tool invocation: one run of one tool, from its program path, its command
// line and its command file to the child process and the status it ends
// with; and the target's standard libraries a link tool is given.
#pragma once

#include <cstdio>

#include "engine/runner.h"
#include "support/dstring.h"
#include "support/strlist.h"

// Runs the tool and waits for it; its status (0 success).
int run_tool(int tool_type, const strlist* options, dstring* input, dstring* output, dstring* aux,
             int per_file);
// Where the tool's program is found: the VELKBIN directory, else the
// control program's own directory, else the bare name for the system's
// search. A new dstring.
dstring* tool_path(int tool_type);

// What a run's command borrows from its caller: the options' words, the
// names of the files and the program path (each may be null).
struct tool_words {
    const strlist* options;
    const dstring* input;
    const dstring* output;
    const dstring* aux;
    const dstring* program;
};
// Releases a run's command: the words made for the run, not those it
// borrows.
void tool_command_free(strlist* command, const tool_words* borrowed);

// A tool run in three steps, for the compile chains that run side by side:
// tool_prepare builds the command, shows the file-name line and the -v echo
// and writes the command file; the runner starts tool_runner_job (unless it
// is null: a dry run starts nothing); tool_complete turns the raw status
// into the run's status and releases the job.
struct tool_job;

tool_job* tool_prepare(int tool_type, const strlist* options, dstring* input, dstring* output,
                       dstring* aux, int per_file);
runner_job* tool_runner_job(tool_job* job);
// The status returned when the job is to be started once more (with the
// program beside the control program); the job stays.
constexpr int TOOL_START_AGAIN = -2;
// The status of the ended run from the runner's raw status (0 for a dry
// run); ends the control program where the run means it (an interrupt, a
// program that cannot be started). Releases the job unless it returns
// TOOL_START_AGAIN; the holder's pointer is cleared first, so that a stop
// in the done hook or at the interrupt check after it finds no job there.
int tool_complete(tool_job** held, int raw_status);
// Releases a job whose run the build gives up as it ends early; its command
// file is left to the clean-up.
void tool_abandon(tool_job* job);

// Appends one word to a command file's text with the target's writer (or
// the engine's own), in a form the tools' command-file reader gives back as
// the same word. The word holds no line end nor carriage return.
void tool_write_word(int tool_type, dstring* text, const char* word);
// The first word after the program path that no command file can carry (it
// holds a line end or a carriage return), or null.
const char* tool_unwritable_word(const strlist* command);

// The target's standard libraries for the tool (the link, the pre-linker),
// asked of its library hook kind by kind and appended: with cxx the C++
// kinds first, then the C kinds. Nothing for a null list.
void add_target_libs(int tool_type, int cxx, strlist* list);
