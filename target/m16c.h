// The M16C target description: what the program entry registers with the
// engine.
#pragma once

#include <cstdio>

#include "engine/engine.h"

// ---- option table and usage text --------------------------------------------

// The target's options, closed by a row with a null name; registered with
// set_cc_option_tables as the first table.
extern const option_entry m16c_option_table[];
// Prints the target's usage text; registered as cc_usage_func.
void m16c_usage(FILE* stream);

// ---- end of option table and usage text -------------------------------------

// ---- target hooks: settings, tool and library names, phase arguments, ------
// ---- command lines and command files ----------------------------------------

// The floating point library with trap handling is wanted (-fptrap); a
// setting of the run, which m16c_register sets back to 0.
extern int m16c_fptrap;

dstring* m16c_progname(int tool_type);
dstring* m16c_target_name();
dstring* m16c_lib_name(int tool_type, int kind);
void m16c_cmdline(strlist* command, int tool_type, dstring* program, const strlist* options,
                  dstring* input, dstring* output, dstring* aux);
int m16c_option(const option_entry* entry, const char* value);
int m16c_control(const char* argument);
void m16c_args_start();
void m16c_args_done();
int m16c_cmdfile_opt(int tool_type, dstring* cmdfile, const char** option, dstring** argument);
int m16c_cmdfile_write(int tool_type, dstring* text, const char* argument);
// Keeps the target's own options that begin with "-f" away from the
// command-file reader.
int m16c_argfile_filter(char** element, char** next);

// Registers the whole target description (tables, usage text, hooks, the
// command-file filter and the target's settings) before engine_main runs.
void m16c_register();

// ---- end of target hooks ----------------------------------------------------
