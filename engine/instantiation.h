// C++ template instantiation and pre-linking: the fixed words for the front
// end and the pre-linker, the instantiation directory, the header of the
// template information files, the compilation of instantiations, the
// instantiation file, the pre-linker and its object list.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// Before any phase: a directory named by --instantiation_dir, -tused, the
// fixed front-end and pre-linker words, the object list file's name.
void inst_prepare();
// Before the compile chains of a C++ build with one instantiation per
// object: the absolute directory, its words, and the default directory made.
void inst_dir_setup();

// Around the front end of a compile whose object lies in another directory
// (names.h): the front end runs there and keeps the template information
// file under the source's base name, while the file is the object's, named
// after the object. It is lent to the front end under its name before the
// run (the front end finds what it wrote last time) and taken back after it,
// however the run ended.
void ti_lend_to_front_end(const dstring* source);
void ti_take_back(const dstring* source);
// The front end's words for a chain whose front end writes the files of
// instantiations into a directory of its own (shared_files.h): the options
// with that directory in place of the instantiation directory; null when the
// front end writes into the instantiation directory itself.
strlist* inst_front_end_words(const strlist* options, const dstring* own_dir);

// After a successful front-end run: when automatic instantiation finds the
// source's template information file, counts it and writes the header.
// written_in: the directory of the chain's own that the front end was
// given, or null. Returns 1 when it did, else 0.
int ti_after_front_end(const dstring* source, const dstring* written_in);
// The source's instantiation list (null when it has none to compile).
strlist* ti_source_instantiations(const dstring* source, int has_ti);
// The header in front of the source's template information file. The "ifn:"
// names of files the front end wrote into a directory of the chain's own
// (written_in) are recorded as in the instantiation directory, where their
// objects go, as a front end given that directory would have named them.
void ti_prepend_header(const dstring* source, const dstring* written_in = nullptr);
// The intermediate C of the named instantiation, where the chain's front
// end wrote it: the name as recorded, or in written_in.
dstring* inst_intermediate_name(const dstring* name, const dstring* written_in);
// The names of the "ifn:" lines, in file order; null when there is none.
strlist* ti_instantiation_files(const dstring* ti_name);

// Right after the front end: the intermediate C of every listed
// instantiation, which the front end has just written, goes onto the
// source's chain list (unless keep_temps), so that it is deleted when the
// chain ends, however it ends: a failing compile or a run cut short
// included.
void inst_queue_intermediates(const strlist* instantiations, strlist* chain_temps);
// After a C++ source's instantiations have been compiled (each inside the
// instantiation directory): the instantiation file, when one is named,
// gains the object of each of the compiled ones (null: none was) and is
// written again (inst_file_update, shared_files.h: read, merged and written
// in one go, so that sources whose instantiations compile side by side, in
// this build or another, lose no entry).
void inst_record_objects(const strlist* compiled);
int prelink_phase();
void read_object_list();
