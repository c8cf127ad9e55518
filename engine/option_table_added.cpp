// Options this program adds to the tables it shares with the rest of the
// toolchain. Each name is chosen so that no other row matches it (no row
// with an attached or free value is a prefix of it) and it is the prefix of
// no other row's name, so every other option behaves as it did without it.
//
// --dependency_file <file> (or --dependency_file=<file>): besides compiling,
// write a make rule per source into the file, naming the file the source's
// chain really produces and the headers it reads (engine/dependencies.cpp).
//
// -j<N> (or -j alone: one for every processor): up to N tools at once, the
// compile chains of independent sources side by side, with the output of
// the sequential build (engine/pipeline_schedule.cpp). Not recorded for
// recompilation: it changes nothing a tool receives.
//
// -trace <file>: write the build's timeline, every tool run, into the file
// (engine/trace.cpp). "-t" and "-tmp" take no value and match only
// themselves, so they never take "-trace".
#include "engine/options.h"

const option_entry engine_added_options[] = {
    {"--dependency_file", nullptr, OPT_ARG_SEPARATE | OPT_ENGINE},
    {"-j", nullptr, OPT_ENGINE},
    {"-j", nullptr, OPT_ARG_ATTACHED | OPT_ENGINE},
    {"-trace", nullptr, OPT_ARG_SEPARATE | OPT_ENGINE},
    {nullptr, nullptr, 0},
};
