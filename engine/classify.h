// Input classification: options, controls and input files by extension.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// Reads every argument from next_argument (main_flow.h) to the end.
void classify_inputs();
// Whether the name ends with the extension, or with one of the list (closed
// by a null entry), ignoring letter case; 0 for a null name or list.
int ends_with(const char* name, const char* extension);
int ends_with_any(const char* name, const char* const* extensions);
// Adds a copy of the name to the list.
void add_file(strlist* list, const char* name);
// Whether the run does C++ work (1) or not (0), as far as the warnings of the
// C compiler and the assembler are concerned: decided at the first call,
// after classification, and kept until engine_reset.
int cxx_mode();
