// Listing of one directory at a time, entry by entry, as full paths.
#pragma once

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
