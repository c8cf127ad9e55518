// Path and directory utilities on names in the Windows form: drive and server
// prefixes, backslash or slash. Returned texts described as new come from the
// general heap (malloc) and belong to the caller (free). Nothing here prints.
#pragma once

#include <cstddef>

// The name resolved against the base directory and normalised: "./" dropped,
// "../" applied where a component can be taken away, a final "." or ".." left
// as it is; backslashes after the root prefix. A name with a drive or server
// prefix of its own ignores the base; a name starting with a separator keeps
// only the base's prefix. New text, or null when memory fails.
char* path_join(const char* base, const char* name);

// path_join of the current directory, as it was at the first call, and the
// name; full_path("") is that directory with a trailing backslash. New text,
// or null when the directory cannot be determined or memory fails.
char* full_path(const char* name);

// The directory a program was started from: the directory part of the name
// (or, for an empty or null name, of the fallback) when it has one, else the
// directory where a search in the current directory and then along PATH
// finds the program, the empty text when nothing is found. Without a name the
// result of the last call is used again. Without a relative text the result
// is the text program_dir keeps (do not free it; valid until the next call
// with a name); with one, a new text: that directory joined with it. Null
// when memory fails.
char* program_dir(const char* name, const char* fallback, const char* relative);

// A new name, directory (null: the current directory) + prefix + a stamp of
// the run's clock and counter + suffix, for which no file or directory exists
// and which no earlier call of the run returned. The stem (prefix and stamp)
// is at most 8 characters; the prefix must be shorter. Null when memory fails,
// the prefix is too long, or every name of the pattern is taken.
char* temp_name(const char* directory, const char* prefix, const char* suffix);
// temp_name with the name taken at once by creating an empty file of that
// name exclusively, so that programs started together, which make the same
// names, never share one: a name that exists by the time it is created goes
// to whoever created it, and the next name is tried. A name whose file
// cannot be created for another reason (the directory is missing or
// read-only) is returned all the same; writing the file reports it. Null as
// for temp_name.
char* temp_name_reserved(const char* directory, const char* prefix, const char* suffix);
// The value behind the seven hexadecimal digits of the run's names, from a
// clock reading: 32-bit wrapping seconds * 1000 + milliseconds, divided by
// 50, low 28 bits.
unsigned long temp_name_clock_base(long seconds, int milliseconds);

// Makes the file writable, whatever comes of that, and deletes it: 0, or -1.
int remove_file(const char* name);
// Deletes the directory and everything beneath it, as much as it can, without
// following links: 0 when all went, -1 when anything failed.
int remove_tree(const char* directory);

// A new copy of the path with every backslash after its root prefix (drive
// "X:" or server "\\server") turned into a slash; *root_end receives the
// length of the prefix. Null when memory fails.
char* path_split_root(const char* path, int* root_end);
// Turns every slash of the text into a backslash, in place.
void path_to_backslash(char* text);

// Whether a file name appended to the first length characters of dir needs a
// backslash before it: dir is not empty and ends in none of "\\/:".
bool path_needs_separator(const char* dir, std::size_t length);
