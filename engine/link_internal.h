// The steps of the C++ link between the incremental and the final link.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// Dump of the incrementally linked file, the muncher, and the compilation of
// the muncher's C file; on success the object goes onto the final-link list.
// Every name made is registered for deletion at exit. Returns the status of
// the last step run.
int munch_phase(dstring* link_output, strlist* final_link);
