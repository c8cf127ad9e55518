// Helpers shared by the path operations, not part of their interface.
#pragma once

#include <cstddef>

// Length of the root prefix: 2 for a drive ("X:..."); for a server path (two
// backslashes) everything before the next backslash, or 2 when none follows;
// else 0. Slashes never mark a server.
std::size_t path_root_length(const char* path);

// Copies the path (with its NUL) into dest, turning backslashes after the
// root prefix into slashes; returns the length and stores the prefix length.
std::size_t path_copy_split(char* dest, const char* path, std::size_t* root_end);
