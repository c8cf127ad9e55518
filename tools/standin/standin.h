// The stand-in for the tools of the toolchain: one program, installed under
// every tool's name, that records exactly what it received and writes the
// files the control program relies on, so that the control program can be
// tested end to end without the real tools.
//
// Environment variables (all optional):
//   VELK_STANDIN_LOG      file to which every run appends one record
//   VELK_STANDIN_FAIL     exit with a status instead of writing files
//   VELK_STANDIN_SLEEP    pause for some milliseconds before going on
//   VELK_STANDIN_SIGNAL   end by raising a signal
//   VELK_STANDIN_NOWRITE  succeed without writing any file
//   VELK_STANDIN_LINGER   a stop signal (platform.h) that comes while the run
//                         sleeps is held for some milliseconds; then the run
//                         writes the signal's number into "<tool>.stopped"
//                         in its working directory and ends by the signal
//   VELK_STANDIN_FINISH   a run that lingered on a stop signal goes on as if
//                         none had come, as a tool that finishes its work
//                         first: it writes its files and ends with status 0
//   VELK_STANDIN_TALK     write that many lines to standard output and error
//   VELK_STANDIN_MEET     wait until that many runs have arrived in the
//                         directory VELK_STANDIN_MEET_DIR (each leaves a file
//                         "here-<tool>-<last word>"); fail after 20 s
//   VELK_STANDIN_TIMES    file to which every run that ends appends a line
//                         "<tool> <start> <end>": microseconds of the system's
//                         steady clock, the same for every process
//   VELK_STANDIN_WHOLE    the instantiation files and objects are written in
//                         two halves with a pause of that many milliseconds
//                         between them, in place, as a slow tool writes; and
//                         the C compiler fails on an intermediate C file of an
//                         instantiation that is missing or not whole, which
//                         shows a reader that came too early or too late
// FAIL to MEET hold entries separated by commas, each "tool[:text][=number]":
// an entry applies to the stand-in running as that tool ("*": as any tool),
// with a text only when one of its words, without directory, contains the
// text; the number (1 when left out) is the status, the milliseconds or the
// signal. The first entry that applies counts.
#pragma once

#include <string>
#include <vector>

struct standin_run {
    std::string tool;                // the name started under, without directory and suffix
    std::string program;             // argv[0] exactly as received
    std::string cwd;                 // the working directory
    std::vector<std::string> args;   // the arguments before expansion
    std::vector<std::string> words;  // the arguments after command-file expansion
    bool has_cmdfile;                // a command file named in args was read
    std::string cmdfile_name;        // the first command file named in args
    std::string cmdfile_text;        // its bytes, as read before the expansion
};

// What sets one tool apart from another.
struct standin_tool {
    const char* name;
    bool glued_output;  // the output comes as one word "-o<name>", else as "-o" "<name>"
    // Writes the files beyond the output that the tool makes (null: none);
    // output is the output name, empty when the words named none. false when
    // a file cannot be written.
    bool (*write_extra)(const standin_run& run, const std::string& output);
};

// The entry for the tool name; an unknown name gets a plain entry.
const standin_tool* standin_find_tool(const std::string& name);

// The tool name in a program path: without directory, quotes and
// executable suffix.
std::string standin_tool_name(const std::string& program);

// Reads the first command file that the arguments name ("-f" and a name)
// into the record.
void standin_read_cmdfile(standin_run* run);

// Command-file reader filter: only "-f" standing alone names a command file
// (the control program gives the name as the next word); every longer word
// that begins with "-f" is a tool option, such as the locator's "-f0" to
// "-f3" or the compilers' "-fptrap".
int standin_protect_options(char** element, char** next);

// The number that the control variable gives for this run; false when no
// entry of it applies.
bool standin_control(const char* variable, const standin_run& run, int* number);

// Appends the run's record to the log file, when one is named.
void standin_log(const standin_run& run);
// Appends the run's start and end to the times file, when one is named.
void standin_log_times(const standin_run& run, long long start_us, long long end_us);

// The output name that the words give, empty when none.
std::string standin_output_name(const standin_run& run, const standin_tool& tool);

// The name with its extension (after the last dot of the file name) replaced.
std::string standin_replace_extension(const std::string& name, const char* extension);

// Writes the text as the file's whole content; false on failure.
bool standin_write_file(const std::string& name, const std::string& text);
// standin_write_file for the files VELK_STANDIN_WHOLE concerns: with an
// entry for the run, the second half follows a pause.
bool standin_write_slowly(const standin_run& run, const std::string& name, const std::string& text);
// Under VELK_STANDIN_WHOLE for the run: false, after a message, when the
// input is an instantiation's intermediate C (its first line begins with
// "instantiation ") that is missing or does not end with its end line.
bool standin_input_whole(const standin_run& run, const std::string& input);

// Writes lines naming the tool and its last word to standard output and
// standard error.
void standin_talk(const standin_run& run, int lines);
// Arrives at the meeting and waits for the others; false when they did not
// all come in time (or there is no meeting directory).
bool standin_meet(const standin_run& run, int count);

// Writes the output and whatever else the tool makes; the exit status.
int standin_write_outputs(const standin_run& run, const standin_tool& tool);
