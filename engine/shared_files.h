// What builds running at once in one directory share: the default
// instantiation directory and the instantiation file.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

struct plat_lock;

// The module's part of the run state (engine_state::shared_files): this
// run's part in the instantiation directory.
struct shared_files_state {
    plat_lock* lock = nullptr;
    dstring* lock_name = nullptr;
    dstring* mark_name = nullptr;
    bool keeps = false;
    // The directory the run started in (full_path("")), taken when the run
    // joins: removing the directory at the end takes no memory then, also
    // when the end comes for want of it.
    char* start_dir = nullptr;
};

// Takes part in the default instantiation directory (inst_dir_path) for the
// rest of the run, creating it unless it exists (also when another build
// has just created it). keeps: this run's settings keep a directory it
// makes (-tmp, a stop option). A directory that cannot be created is an
// error that ends the run.
void inst_dir_join(bool keeps);
// At the end of the run: gives up the directory; the last build to use a
// directory that a build made for itself removes it.
void inst_dir_leave();

// Adds the names (the list and its names are taken over) to the
// instantiation file, as one step with respect to other builds: no name
// another build adds at the same time is lost, and the file is never seen
// half written.
void inst_file_update(strlist* names);
