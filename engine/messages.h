// The engine's message table and the three reporting operations. Every line
// leaves as "velk: <class> <nnn>: <text>" on the standard error stream.
#pragma once

// Rows of the message table, named by their numbers.
enum message_id {
    MSG_OUT_OF_MEMORY = 1,
    MSG_CALLBACK_MISSING = 3,
    MSG_UNKNOWN_ABS_TYPE = 4,
    MSG_OUT_OF_ENV = 5,
    MSG_CANNOT_EXECUTE = 7,
    MSG_CANNOT_READ = 8,
    MSG_CANNOT_WRITE = 9,
    MSG_WRITE_ERROR = 10,
    MSG_READ_ERROR = 11,
    MSG_MISSING_QUOTE = 12,
    MSG_NESTED_TOO_DEEP = 13,
    MSG_INVALID_CONTROL = 14,
    MSG_INVALID_ARGUMENT = 15,
    MSG_UNHANDLED_INPUT = 16,
    MSG_MISSING_INPUT = 17,
    MSG_INST_DIR_MISSING = 18,
    MSG_CANNOT_CREATE_INST_DIR = 19,
    MSG_NO_CURRENT_DIR = 20,
    MSG_MISSING_OPTION_ARG = 21,
    MSG_UNRECOGNIZED_OPTION = 22,
    MSG_NO_TEMP_DIR = 23,
    MSG_CLOSE_ERROR = 24,
    MSG_ARGFILE_READ_ERROR = 25,
    MSG_ARGFILE_NO_MEMORY = 26,
    MSG_UNHANDLED_PRIVATE = 27,
    MSG_MULTIPLE_FILES = 28,
    MSG_OUTPUT_IGNORED = 29,
    MSG_INVALID_MODEL = 30,
    MSG_OUTPUT_IS_INPUT = 31,
    MSG_NAME_MAKE_CANNOT_READ = 32,
};

struct message_row {
    int number;
    const char* text;  // printf-style format
};

// Closed by a row {0, nullptr}.
extern const message_row message_table[];

// Report the row's text, filled in printf-style with the arguments: a fatal
// error ends the run with status 2, an error with status 1 (both through
// engine_exit); a warning lets it go on.
[[noreturn]] void msg_fatal(int id, ...);
[[noreturn]] void msg_error(int id, ...);
void msg_warning(int id, ...);
// Writes the line without ending the run. Used where something must be
// released before the run leaves through engine_exit.
void msg_report(char message_class, int id, ...);

// ---- the adapters the engine installs in the support modules

// The reporter the engine installs in the command-file reader.
void report_argfile_error(int kind, const char* name);
// The handler the engine installs in the memory manager.
void engine_out_of_memory(int code);
// The same for operator new (the standard containers): a failed allocation
// is "out of memory" (status 2) after the clean-up, never an exception.
void engine_out_of_new();

// The reporter the engine installs in the text-file module: a text-file
// failure (FILE_ERR_*) as an error; does not return.
[[noreturn]] void engine_file_error(int error, const char* name);
