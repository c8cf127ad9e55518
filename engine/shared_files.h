// What builds running at once in one directory share: the default
// instantiation directory, the files of instantiations in it, and the
// instantiation file.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// Takes part in the default instantiation directory (inst_dir_path) for the
// rest of the run, creating it unless it exists (also when another build
// has just created it). keeps: this run's settings keep a directory it
// makes (-tmp, a stop option). A directory that cannot be created is an
// error that ends the run.
void inst_dir_join(bool keeps);
// At the end of the run: removes the run's own directories that are left,
// gives up the directory; the last build to use a directory that a build
// made for itself removes it.
void inst_dir_leave();

// The files of an instantiation (its intermediate C, its object) have one
// name in the instantiation directory for every source that instantiates the
// same template. Only one build at a time has its front ends write them
// there in place, as a lone build does: inst_dir_write_in_place claims that
// for this run (true) unless another build holds it. Every other front end
// writes them into a directory of its chain's own (inst_own_dir_new), where
// they are compiled; and every object of an instantiation is compiled in
// such a directory and then renamed into the instantiation directory
// (inst_publish_object), so that it appears there whole or not at all.
bool inst_dir_write_in_place();
// A new directory of the run's own inside the instantiation directory.
dstring* inst_own_dir_new();
// The chain is done with the directory: it goes, with what is in it (under
// -tmp its files move into the instantiation directory first); the name is
// released.
void inst_own_dir_done(dstring* directory);
// Renames the object, compiled in the directory, into the instantiation
// directory; a failure is an error that ends the run.
void inst_publish_object(const dstring* directory, const dstring* object);

// Adds the names (the list and its names are taken over) to the
// instantiation file, as one step with respect to other builds: no name
// another build adds at the same time is lost, and the file is never seen
// half written.
void inst_file_update(strlist* names);
