// Tool invocation: the program path, the command line, the command file, the
// child process and its status.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

int run_tool(int tool_type, const strlist* options, dstring* input, dstring* output,
             dstring* aux, int per_file);
dstring* tool_path(int tool_type);
// argv: the vector of text pointers ending with a null pointer.
int spawn_tool(char** argv, int direct);
