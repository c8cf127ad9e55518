// The process-wide settings of the command-file reader, as the reader's own
// files see them.
#pragma once

#include "startup/argfile.h"

// The name that starts the default reporter's messages.
const char* argfile_program_name();

// Passes an error to the installed reporter.
void argfile_report(int kind, const char* file_name);

// The installed filter, or null.
argfile_filter argfile_current_filter();

// The command-file option text, or null when expansion is off.
const char* argfile_current_option();
