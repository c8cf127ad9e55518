// Derived and temporary file names, the temporary-file registry, and the
// small file-system queries the engine uses.
#pragma once

#include <cstdio>

#include "support/dstring.h"
#include "support/strlist.h"

// The variable's value with leading and trailing blanks and tabs removed;
// null when unset or empty after trimming. The text is the engine's; it stays
// valid for the run.
const char* env_value(const char* variable);
// A new name in the temporary directory (TMPDIR, else the current one) with
// the prefix "cc" and the extension (".tmp" when null). The name is taken by
// creating an empty file of that name exclusively (not under a dry run);
// whoever asked for it registers it for deletion at once.
dstring* temp_file(const char* extension);
// Notes the file just created under a temporary name as not yet registered
// for deletion (engine_state::unregistered_temp), and that it is registered.
void temp_not_registered(const char* name);
void temp_registered();
// A temporary name as temp_file makes it, with its file created exclusively
// and open for writing through *stream, so that the file is never opened by
// name. A file that cannot be created is reported ("cannot open file for
// writing") and ends the run.
dstring* temp_stream(const char* extension, FILE** stream);
// Under keep_temps the name derived from the source in the current
// directory, otherwise a temporary name.
dstring* work_file(const dstring* source, const char* extension);
// The name with its extension (from the last dot) replaced; with
// drop_directory everything up to the last backslash, slash or colon goes.
dstring* derive_name(const char* name, const char* extension, int drop_directory);
// The directory, the platform's separator and the name, nothing normalised.
dstring* join_dir(const char* directory, const char* name);
dstring* absolute_name(const char* name);
// Ends the run when an absolute name or the current directory could not be
// made: "out of memory", or the current directory's own error when it
// cannot be determined.
[[noreturn]] void current_dir_failed();
// The current directory without its trailing separator (the root directory
// of POSIX keeps its slash); malloc'ed, or null.
char* current_dir();
int is_file(const char* name);
int is_dir(const char* name);
int make_dir(const char* name);
int has_ti_file(const char* name);
// Appends the name to temp_files, made absolute against the working
// directory of the moment.
void register_temp(const dstring* name);
// Deletes a registered file before the end of the run and takes its name off
// temp_files, so that the clean-up never deletes a file that someone else has
// created under the name since.
void release_temp(const dstring* name);
// Takes a registered name off temp_files without deleting anything, once
// the file is no longer under that name (renamed to where it belongs).
void forget_temp(const dstring* name);
// Deletes every name of the list (remove_file), in order, and releases the
// list with its names.
void delete_files(strlist* names);
