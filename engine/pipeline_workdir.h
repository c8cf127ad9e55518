// The working directory of the compile steps, and names for deleting files
// that hold whatever the step's working directory is.
//
// The instantiations of a C++ source are compiled inside the instantiation
// directory, so names made there are relative to it, while names made
// elsewhere are relative to the directory the run started in. The control
// program itself never changes its directory (compile chains run side by
// side, each in its own): a step's directory is selected here, the tools
// are started in it, and the files the engine makes or deletes there are
// reached through names joined to it. The lists of files to delete
// therefore hold each name in a form that does not depend on any directory.
#pragma once

#include "support/dstring.h"

// The directory the names of the step under way are relative to, which
// must be absolute; null: the directory the run started in.
void workdir_select(const dstring* directory);
const dstring* workdir_selected();

// The name by which the engine reaches the file: a relative name joined to
// the selected directory (a new text, to free), or null when the name is
// to be used as it stands.
char* workdir_reach(const char* name);

// The name, given relative to the directory the run started in (TMPDIR,
// VELKBIN), in a form that reaches the same file from the working directory
// of the step under way: made absolute while a step works elsewhere, else as
// it is. A new dstring.
dstring* start_relative_name(const char* name);

// A new name for deleting the file later: an absolute name as it is, a
// relative one joined to the working directory it was made in.
dstring* anchored_name(const dstring* name);
