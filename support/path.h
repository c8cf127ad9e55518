// Path and directory utilities on names in the Windows form: drive and server
// prefixes, backslash or slash. Returned texts described as new come from the
// general heap (malloc) and belong to the caller (free).
#pragma once

char* path_join(const char* base, const char* name);
char* full_path(const char* name);
// The directory a program was started from. Without a relative text the
// result is the text program_dir keeps (do not free it; valid until the next
// call with a name); with one, a new text: that directory joined with it.
char* program_dir(const char* name, const char* fallback, const char* relative);
char* temp_name(const char* directory, const char* prefix, const char* suffix);
int remove_file(const char* name);
int remove_tree(const char* directory);
char* path_split_root(const char* path, int* root_end);
void path_to_backslash(char* text);
