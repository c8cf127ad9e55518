// Input classification: options, controls and input files by extension.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// Reads every argument from next_argument (arguments.h) to the end.
void classify_inputs();
// Whether the name ends with the extension, or with one of the list (closed
// by a null entry), ignoring letter case; 0 for a null name or list.
int ends_with(const char* name, const char* extension);
int ends_with_any(const char* name, const char* const* extensions);
// Whether the classified inputs and the options make this a C++ build (1) or
// not (0): C++ sources, intermediate C, template information, or one of -c++,
// -cp and -cm. The pipeline decides eng.cxx_build by it.
int does_cxx_work();
// The same question as far as the warnings of the C compiler and the
// assembler are concerned, where the stop options count too: decided at the
// first call, after classification, and kept until engine_reset.
int cxx_mode();
