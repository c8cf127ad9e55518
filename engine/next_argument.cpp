// The engine's argument source: the words of VELKOPT first, then the
// argument vector from element 1. VELKOPT has no quoting; a blank, tab or
// newline always separates, and command files are not expanded in it.
#include <string>

#include "engine/arguments.h"
#include "engine/engine.h"
#include "engine/names.h"

namespace {

// The VELKOPT text, cut in place into its words as they are handed out.
std::string env_words;
size_t env_position = 0;
bool env_left = false;

int vector_count = 0;
char** vector = nullptr;
int vector_position = 0;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

const char* next_env_word() {
    while (env_position < env_words.size() && is_separator(env_words[env_position])) ++env_position;
    if (env_position >= env_words.size()) {
        // Used up: dropped for good.
        env_left = false;
        return nullptr;
    }
    size_t start = env_position;
    while (env_position < env_words.size() && !is_separator(env_words[env_position])) ++env_position;
    if (env_position < env_words.size()) env_words[env_position++] = '\0';
    return env_words.c_str() + start;
}

}  // namespace

void arguments_prepare(int argc, char** argv) {
    const char* value = env_value("VELKOPT");
    env_words = value != nullptr ? value : "";
    env_position = 0;
    env_left = value != nullptr;
    vector_count = argc;
    vector = argv;
    vector_position = 1;
}

const char* next_argument() {
    if (env_left) {
        if (const char* word = next_env_word()) return word;
    }
    if (vector_position < vector_count) return vector[vector_position++];
    return nullptr;
}
