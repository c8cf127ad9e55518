// The argument source: the words of VELKOPT first, then the argument vector
// from element 1. VELKOPT has no quoting; a blank, tab or newline always
// separates, and command files are not expanded in it. Where reading stands
// is eng.arguments.
#include "engine/arguments.h"

#include <cstddef>
#include <string>

#include "engine/engine.h"
#include "engine/names.h"

namespace {

// VELKOPT words are separated by newlines as well.
bool is_separator(char c) {
    return is_blank(c) || c == '\n';
}

const char* next_env_word() {
    argument_cursor& cursor = eng.arguments;
    std::string& env_words = cursor.env_words;
    size_t& env_position = cursor.env_position;
    while (env_position < env_words.size() && is_separator(env_words[env_position])) ++env_position;
    if (env_position >= env_words.size()) {
        // Used up: dropped for good.
        cursor.env_left = false;
        return nullptr;
    }
    size_t start = env_position;
    while (env_position < env_words.size() && !is_separator(env_words[env_position]))
        ++env_position;
    if (env_position < env_words.size()) env_words[env_position++] = '\0';
    return env_words.c_str() + start;
}

}  // namespace

void arguments_prepare(int argc, char** argv) {
    const char* value = env_value("VELKOPT");
    argument_cursor& cursor = eng.arguments;
    cursor.env_words = value != nullptr ? value : "";
    cursor.env_position = 0;
    cursor.env_left = value != nullptr;
    cursor.vector_count = argc;
    cursor.vector = argv;
    cursor.vector_position = 1;
}

const char* next_argument() {
    argument_cursor& cursor = eng.arguments;
    if (cursor.env_left) {
        if (const char* word = next_env_word()) return word;
    }
    if (cursor.vector_position < cursor.vector_count)
        return cursor.vector[cursor.vector_position++];
    return nullptr;
}
