// Helpers shared by the phase pipeline, the link phase and the C++
// instantiation steps.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

// The text of a name the caller only reads.
inline const char* name_text(const dstring* name) {
    return dstring_text(const_cast<dstring*>(name));
}

// Appends a new dstring holding the word.
void list_add_word(strlist* list, const char* word);
// Appends a copy of every name of the source list, in order.
void list_add_copies(strlist* list, const strlist* names);

// The compile chains of a batch run side by side, up to eng.jobs tools at
// once (pipeline_schedule.cpp). chain_batch_add puts a chain at the end of
// the batch; compile_group one for every name of the list; chain_batch_run
// runs them all and returns the sum of their statuses: a failing source
// does not keep the others from being compiled.
void chain_batch_add(int tool_type, dstring* source, const strlist* options, dstring* aux,
                     int per_file, bool unnamed);
void compile_group(const strlist* sources, int tool_type, const strlist* options, dstring* aux,
                   int per_file);
int chain_batch_run();
// Called by engine_exit before the clean-up. While compile chains run, the
// run ends as the sequential build would: on an interrupt every tool is
// interrupted; on any other early end, every chain before the one the end
// came from still runs to its end, every tool after it is interrupted.
// Once all tools have ended, the output is written in order, up to the
// chain that ended the run.
void chains_stop(int status);
// The file that the chain of a source of the type leaves behind: the object,
// or under -cc or -cs the stage's product where the chain stops.
dstring* chain_product(int tool_type, const dstring* source);
// Appends every file the chain of a source of the type writes under a name
// in the user's space (not a temporary name): the stages' products as far
// as the stop options go.
void chain_named_files(int tool_type, const dstring* source, strlist* names);
// The linker's output: under -cl the -o name or the name derived from
// base_file; otherwise a work file (a temporary name unless -tmp).
dstring* link_output_name();
// compile_chain for a file the engine made itself (an instantiation, the
// muncher output): its products take the names derived from it, never the
// -o name, which belongs to the user's own source.
int compile_chain_unnamed(int tool_type, dstring* source, const strlist* options);
// Queues a file for deletion when the chain that owns the list ends.
void chain_add_temp(strlist* chain_temps, const dstring* name);
