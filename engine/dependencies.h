// Make-format dependencies of the user's sources, for make and Ninja
// (--dependency_file): each source that compiled gets one rule, taken from
// its tool's own make-dependencies mode, whose target is the file the
// source's chain really produced.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// Runs the make-dependencies mode of the tool the source entered through
// (the front end with "-M", the C compiler with "-Em"; the assembler has
// none, so an assembly source's rule names the source alone) and adds the
// rule to the ones gathered. Returns the tool's status.
int dependencies_of(int tool_type, dstring* source, const strlist* options);
// Writes the gathered rules into the dependency file; under a dry run
// nothing is written.
void write_dependency_file();
