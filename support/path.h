// Path and directory utilities on names in the Windows form: drive and server
// prefixes, backslash or slash; directory listing, removal and temporary
// names. The names they form are written with the
// platform's directory separator (plat_dir_separator: a backslash on Windows,
// a slash on POSIX). Returned texts described as new come from the general
// heap (malloc) and belong to the caller (free). Nothing here prints.
#pragma once

#include <cstddef>
#include <cstdio>

// The name resolved against the base directory and normalised: "./" dropped,
// "../" applied where a component can be taken away, a final "." or ".." left
// as it is; the platform's separator after the root prefix, which stays as it
// was written. A name with a drive or server
// prefix of its own ignores the base; a name starting with a separator keeps
// only the base's prefix. New text, or null when memory fails.
char* path_join(const char* base, const char* name);

// path_join of the current directory, as it was at the first call, and the
// name; full_path("") is that directory with a trailing separator. New text,
// or null when the directory cannot be determined or memory fails.
char* full_path(const char* name);

// The directory a program was started from: the directory part of the name
// (or, for an empty or null name, of the fallback) when it has one, else the
// directory where a search in the current directory and then along PATH
// finds the program, the empty text when nothing is found; its separators are
// the platform's. Without a name the
// result of the last call is used again. Without a relative text the result
// is the text program_dir keeps (do not free it; valid until the next call
// with a name); with one, a new text: that directory joined with it. Null
// when memory fails.
char* program_dir(const char* name, const char* fallback, const char* relative);

// Returns the run's state of full_path and program_dir to its start: the
// current directory taken at the first full_path and the directory program_dir
// keeps are forgotten (program_dir's kept text is the empty one again). The
// names temp_name has given are kept: they stay unique for the whole process.
void path_reset();

// A new name, directory (null: the current directory) + the platform's
// separator unless the directory is empty or ends in one of "\\/:" + prefix
// + a stamp of the run's clock and counter + suffix, for which no file or
// directory exists and which no earlier call of the run returned. The stem
// (prefix and stamp) is at most 8 characters; the prefix must be shorter.
// Null when memory fails, the prefix is too long, or every name of the
// pattern is taken.
char* temp_name(const char* directory, const char* prefix, const char* suffix);
// A name of temp_name's pattern that no earlier call of the run returned,
// for a run that creates nothing and only shows the name: the file system
// is not asked about it (where a missing name is searched for, every
// question costs the size of the directory).
char* temp_name_shown(const char* directory, const char* prefix, const char* suffix);

// How temp_create ended.
enum temp_create_result {
    TEMP_CREATED = 0,   // *name is the new file's name
    TEMP_FAILED = -1,   // the creation of *name failed for another reason than
                        // the name being taken (a missing or read-only directory)
    TEMP_NO_NAME = -2,  // *name is null: memory failed (for the name or the
                        // stream), the prefix is too long, or every name of
                        // the pattern is taken
};
// Takes a fresh temporary name, of temp_name's pattern, by creating its file
// exclusively; the creation itself proves the name new, so the file system
// is not asked about it first. Processes started in one clock step make the
// same names, and files of the pattern may be left from other runs: a name
// found taken leads to the next, and only that; any other reason for the
// creation to fail ends the attempt. With a stream the new file stays open for writing
// (text mode) through *stream, so that it need never be opened by name;
// without one (null) it is closed again, empty. *name receives a new text
// (free it) unless the result is TEMP_NO_NAME.
temp_create_result temp_create(const char* directory, const char* prefix, const char* suffix,
                               FILE** stream, char** name);
// temp_create for a program that starts its tools in other directories than
// its own: a name that is relative (no directory given, or a relative one)
// is created in the base directory (null: the current one), while *name
// stays as temp_name made it, for a tool started in that directory.
temp_create_result temp_create_in(const char* base, const char* directory, const char* prefix,
                                  const char* suffix, FILE** stream, char** name);
// temp_create_in with the new file open for writing through a descriptor of
// plat_create_file (*descriptor), for a file written in one piece.
temp_create_result temp_create_file_in(const char* base, const char* directory, const char* prefix,
                                       const char* suffix, int* descriptor, char** name);
// temp_create without a stream, for a name alone: its file is created,
// empty. A name whose file cannot be created for another reason than being
// taken (the directory is missing or read-only) is returned all the same;
// writing the file reports it. Null as for temp_name.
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
// Takes up front the memory remove_tree keeps for the run (its directory
// walker), so that a later removal of a directory without subdirectories
// needs none: 0, or -1 when memory fails.
int remove_tree_prepare();

// A new copy of the path with every backslash after its root prefix (drive
// "X:" or server "\\server") turned into a slash; *root_end receives the
// length of the prefix. Null when memory fails.
char* path_split_root(const char* path, int* root_end);
// Turns every slash and backslash of the text into the platform's directory
// separator, in place.
void path_to_separator(char* text);

// Whether a file name appended to the first length characters of dir needs a
// separator before it: dir is not empty and ends in none of "\\/:".
bool path_needs_separator(const char* dir, std::size_t length);

// ---- directory listing: one directory at a time, entry by entry, as full paths

// Option flag of dir_walker_new: return the entries "." and ".." as well.
constexpr int DIR_WALKER_DOT_ENTRIES = 8;
// Size of the path buffer: a directory path and entry name together must
// stay below it.
constexpr int DIR_WALKER_PATH_SIZE = 1024;

struct dir_walker;

// A new walker with the option flags; null when memory fails.
dir_walker* dir_walker_new(int options);
// Starts listing the directory (ending a listing still open). 0 when it
// started; -1 when the path is empty or too long, or (unless it is ".") no
// directory of that name exists, or the listing cannot start.
int dir_walker_open(dir_walker* walker, const char* directory);
// The next entry as directory path, separator (the platform's, unless the
// path ends in a backslash, a colon or that separator) and entry name, in the
// walker's buffer (valid until the next call); null at the end.
const char* dir_walker_next(dir_walker* walker);
// Ends the listing.
void dir_walker_close(dir_walker* walker);
// Releases the walker, ending its listing first.
void dir_walker_free(dir_walker* walker);
