// Usage texts: the printer handed to the tool start-up, and the line printer
// that the engine's default text and a target's text share.
#pragma once

#include <cstdio>

// hooks.cc_usage_func when registered, else the engine's default usage text.
void print_usage(FILE* stream);
// Prints each line of a usage text (closed by a null entry) as a printf
// format with the program name "velk" as its one argument, then "\n".
void print_usage_text(FILE* stream, const char* const* lines);
