// The link: one linker output from the objects, libraries and linked files;
// for a C++ build an incremental link, the munching of its result and a
// final link.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// Whether the link has anything to link: objects or libraries. Without,
// link_phase runs no tool and writes nothing.
bool link_has_inputs();
// Runs the link (nothing when link_has_inputs is false); the status of the
// last tool run.
int link_phase();
// The linker's output: under -cl the -o name or the name derived from
// base_file; otherwise a work file (under -tmp derived, else a temporary
// name registered for deletion at exit).
dstring* link_output_name();
