// Derived and temporary file names, the temporary-file registry, and the
// small file-system queries the engine uses.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// The variable's value with leading and trailing blanks and tabs removed;
// null when unset or empty after trimming. The text is the engine's; it stays
// valid for the run.
const char* env_value(const char* variable);
// A new name in the temporary directory (TMPDIR, else the current one) with
// the prefix "cc" and the extension (".tmp" when null).
dstring* temp_file(const char* extension);
// Under keep_temps the name derived from the source in the current
// directory, otherwise a temporary name.
dstring* work_file(const dstring* source, const char* extension);
// The name with its extension (from the last dot) replaced; with
// drop_directory everything up to the last backslash, slash or colon goes.
dstring* derive_name(const char* name, const char* extension, int drop_directory);
dstring* join_dir(const char* directory, const char* name);
dstring* absolute_name(const char* name);
// The current directory without its trailing backslash; malloc'ed, or null.
char* current_dir();
int is_file(const char* name);
int is_dir(const char* name);
int make_dir(const char* name);
int has_ti_file(const char* name);
// Appends a copy of the name to temp_files.
void register_temp(const dstring* name);
// Deletes every name of the list (remove_file), in order, and releases the
// list with its names.
void delete_files(strlist* names);
