// Takes over a text the path functions return from malloc.
#pragma once

#include <cstdlib>
#include <string>

// The text, or "<null>" for a null pointer; frees it.
inline std::string take_text(char* text) {
    if (text == nullptr) return "<null>";
    std::string copy(text);
    std::free(text);
    return copy;
}
