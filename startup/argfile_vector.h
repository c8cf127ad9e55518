// A growing argument vector that owns its array and its strings, as built by
// one expansion pass.
#pragma once

#include <cstddef>

struct argv_builder {
    char** items;
    std::size_t count;
    std::size_t capacity;
};

// Starts an empty vector with room for the given number of elements; false
// (after reporting kind 3) when that room cannot be had.
bool argv_builder_init(argv_builder* builder, std::size_t capacity);

// Appends the string, which the vector then owns; on failure (kind 3
// reported) the string is released instead.
void argv_builder_take(argv_builder* builder, char* text);

// Appends a heap copy of the text.
void argv_builder_copy(argv_builder* builder, const char* text);

// Appends the terminating null pointer and hands the vector over.
void argv_builder_finish(argv_builder* builder, int* argc, char*** argv);
