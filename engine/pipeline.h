// The phase pipeline: compile chains, pre-linker, link, locator.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

int run_phases();
int preprocess_phase();
int compile_chain(int tool_type, dstring* source, const strlist* options, dstring* aux,
                  int per_file);
int locate_phase();
int abs_list_pass();
int link_phase();
void add_target_libs(int tool_type, int cxx, strlist* list);
