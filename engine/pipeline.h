// The phase pipeline: which tools run, for which files, in which order --
// the compile chains of the sources (or the -E variant), the pre-linker,
// the link, the locator and the second pass that -al asks for.
#pragma once

#include <span>

#include "engine/engine.h"

// Runs every phase of the build; the sum of the statuses of the tools run
// (0 when all succeeded).
int run_phases();

// A group of the user's sources: the tool the group enters through and the
// options it is given.
struct source_group {
    strlist* engine_state::*sources;
    int tool_type;
    strlist* engine_state::*options;
};
// The groups that compile, in the order they compile: the C++ sources, the
// intermediate C and the C sources, the assembly sources. A run that stops
// after the front end (stop_at_ic) compiles the C++ sources only, one that
// stops after the C compiler (stop_at_src) leaves the assembly sources out.
std::span<const source_group> compiled_groups();
// The locator's output: the -o name, else the name derived from base_file.
dstring* located_name();
