// Running compile chains side by side: each tool is started as soon as a
// slot is free, the chains' output is written in the order of the
// sequential build, and a run that ends early ends as the sequential build
// would.
#pragma once

#include "support/dstring.h"
#include "support/strlist.h"

struct chain;

// The compile chains of a batch run side by side, up to eng.jobs tools at
// once. chain_batch_add puts a chain at the end of the batch; compile_group
// one for every name of the list; chain_batch_run runs them all and returns
// the sum of their statuses: a failing source does not keep the others from
// being compiled.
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

// Compiles the source through its chain, as far as its kind and the stop
// options take it, and returns the sum of the statuses of its tools.
int compile_chain(int tool_type, dstring* source, const strlist* options, dstring* aux,
                  int per_file);
// compile_chain for a file the engine made itself (an instantiation, the
// muncher output): its products take the names derived from it, never the
// -o name, which belongs to the user's own source.
int compile_chain_unnamed(int tool_type, dstring* source, const strlist* options);
