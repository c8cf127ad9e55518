// The working directory of the compile steps, and names for deleting files
// that hold whatever the working directory is at the time of deletion.
//
// The instantiations of a C++ source are compiled inside the instantiation
// directory, so names made there are relative to it, while names made
// elsewhere are relative to the directory the run started in. A run cut
// short can end in either; the lists of files to delete therefore hold each
// name in a form that does not depend on the working directory.
#pragma once

#include "support/dstring.h"

// Remembers the current directory and changes to the directory, which must
// be absolute; 0, or -1 when the change failed (nothing changed then). A
// current directory that cannot be determined is an error that ends the run.
int workdir_enter(const dstring* directory);
// Changes back to the remembered directory. Going on in the wrong directory
// would put every later file in the wrong place, so failing to get back is
// an error that ends the run.
void workdir_leave();

// The name, given relative to the directory the run started in (TMPDIR,
// VELKBIN), in a form that reaches the same file from the working directory
// of the moment: joined to the start directory while the compile steps work
// elsewhere, else as it is. A new dstring.
dstring* start_relative_name(const char* name);

// A new name for deleting the file later: an absolute name as it is, a
// relative one joined to the working directory it was made in.
dstring* anchored_name(const dstring* name);
