// C++ template instantiation and pre-linking.
#pragma once

#include "support/avl.h"
#include "support/dstring.h"
#include "support/strlist.h"

// Steps before the phases and the instantiation directory set-up.
void inst_prepare();
void inst_dir_setup();
// After a successful front-end run: counts, header, instantiation list.
// Returns the source's instantiation list (or null); *has_ti tells whether
// the source has a template information file.
void ti_after_front_end(const dstring* source, int* has_ti);
strlist* ti_source_instantiations(const dstring* source, int has_ti);
void ti_prepend_header(const dstring* source);
strlist* ti_instantiation_files(const dstring* ti_name);
void compile_instantiations(strlist* instantiations, int has_ti, strlist* chain_temps);
avl_node* inst_set_read(const dstring* name);
void inst_set_write(const dstring* name, avl_node* root);
int prelink_phase();
void read_object_list();
