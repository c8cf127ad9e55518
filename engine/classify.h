// Input classification: options, controls and input files by extension.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

void classify_inputs();
int ends_with(const char* name, const char* extension);
int ends_with_any(const char* name, const char* const* extensions);
void add_file(strlist* list, const char* name);
int cxx_mode();
