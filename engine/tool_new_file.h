// Creating the files the engine writes under temporary names.
#pragma once

#include <cstdio>

#include "support/dstring.h"

// Creates the named file afresh and opens it for writing; a relative name
// lies in the working directory of the step under way (pipeline_workdir.h).
// A name taken by
// anything by now, a link included, is never opened: the result is null and
// the caller takes the next temporary name. Any other failure is reported
// as "cannot open file for writing" and ends the run.
FILE* open_new_file(const dstring* name);
