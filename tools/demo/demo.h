// The demonstration toolchain: programs under the eight tool names that do
// the tools' work with the host's GNU tools (gcc, g++, as, ld, objcopy, nm,
// size), so that velk can be seen building a program on a machine without
// the real toolchain. What they make is host code, not M16C code.
//
// One program is installed under every tool name; the name it is started
// under picks the tool. Each tool reads its words from the command file that
// velk names with "-f", maps the words it can give a host tool, ignores the
// target words it cannot use, and ends with 0 on success or a non-zero status
// after printing its own message. A stop signal that reaches a tool is
// passed on to the host program it runs; the tool ends by it once that
// program has ended.
//
// Environment: VELK_DEMO_VERBOSE (any non-empty value) makes each tool show
// the host commands it runs on standard output.
#pragma once

#include <string>
#include <vector>

// ---- the words of one run --------------------------------------------------------

struct demo_run {
    std::string tool;                // the tool name ("balk"), without directory and suffix
    std::vector<std::string> words;  // the arguments after command-file expansion
};

// Reads the arguments into the record, command files expanded; the tool
// name is the program path without directory, quotes and executable suffix.
void demo_read_words(int argc, char** argv, demo_run* run);

bool demo_has_word(const demo_run& run, const char* word);
bool demo_starts_with(const std::string& text, const char* start);

// The word after the first "-o" word standing alone; empty when none.
std::string demo_paired_output(const demo_run& run);
// The output of a tool that gets "-o" joined to the name (the rest of the
// first word that begins with "-o" and holds more): 0, or the status after a
// message when there is none.
int demo_need_glued_output(const demo_run& run, std::string* output);
// The last word, which the compile-chain tools receive as their input; empty
// when there are no words.
std::string demo_last_word(const demo_run& run);

// The option words of a compile-chain tool (front end, C compiler,
// assembler, muncher): every word but the input and the "-o" pair.
std::vector<std::string> demo_chain_options(const demo_run& run);
// The output and input of a compile-chain tool; 0 when both are there, else
// the status after a message.
int demo_chain_files(const demo_run& run, std::string* output, std::string* input);

// ---- names and files ---------------------------------------------------------------

// A name as the host tools take it: they are GNU programs, which accept
// slashes on every system, so each backslash of the Windows form becomes a
// slash.
std::string demo_host_name(const std::string& name);

// The name with its extension (after the last dot of the file part)
// replaced; the directory stays.
std::string demo_replace_extension(const std::string& name, const char* extension);
// The file part of a name.
std::string demo_file_part(const std::string& name);

// A new name for a scratch file in TMPDIR (or the current directory) with
// the extension, its file created (empty) exclusively so that no other
// program takes the name too; empty when none can be made. The caller
// deletes the file.
std::string demo_temp_name(const char* extension);

// Whole files; false when one cannot be read or written.
bool demo_read_file(const std::string& name, std::string* text);
bool demo_write_file(const std::string& name, const std::string& text);
void demo_delete_file(const std::string& name);

// The lines of a text, without their line ends.
std::vector<std::string> demo_lines(const std::string& text);
// The blank- or tab-separated fields of a line.
std::vector<std::string> demo_fields(const std::string& line);

// ---- messages ------------------------------------------------------------------------

// Prints "tool: text" on the error stream; returns 1, the status of a
// failed tool.
int demo_fail(const demo_run& run, const std::string& text);

// ---- host programs -------------------------------------------------------------------

// The file of a host program found along PATH (with the executable suffix);
// empty when it is nowhere.
std::string demo_find_program(const std::string& name);

// Runs the host command (element 0 the program name, searched along PATH),
// with its standard output into the file when one is named. Returns 0 on
// success; otherwise the tool's status, after a message for a program that
// cannot be found or started: the host program's own status when it failed
// (its diagnostics are its own; 3 and 255, which velk reads as an interrupt
// and as a tool that could not run, become 1), 3 when it was interrupted.
int demo_host_run(const demo_run& run, const std::vector<std::string>& command,
                  const std::string& output_file = "");

// Runs the host command with its standard output into a scratch file and
// stores what it wrote; the status as demo_host_run gives it.
int demo_host_output(const demo_run& run, const std::vector<std::string>& command,
                     std::string* output);

// The start of a host C or C++ compiler command for freestanding code:
// nothing of the host's C library or start-up is linked, so the code must
// not call into it (stack protector) nor need a start-up that relocates it
// (position-independent code).
std::vector<std::string> demo_host_compiler(const char* program);
// Adds a preprocessor word (-D, -U or -I with its value attached) to a host
// compiler command; false when the word is none of these.
bool demo_add_preprocessor_word(const std::string& word, std::vector<std::string>* command);

// ---- the tools -------------------------------------------------------------------------

// Each takes the run and returns the exit status.
int demo_balk(const demo_run& run);   // C compiler: gcc -S
int demo_tursk(const demo_run& run);  // assembler: as
int demo_fenk(const demo_run& run);   // C++ front end: g++ -S, wrapped into C
int demo_hovsk(const demo_run& run);  // C++ pre-linker: the object list
int demo_jorsk(const demo_run& run);  // linker: ld (ld -r for "-r")
int demo_sarsk(const demo_run& run);  // dump tool: nm
int demo_gamsk(const demo_run& run);  // C++ muncher: a C file from the dump
int demo_wirk(const demo_run& run);   // locator: objcopy, and a map file
