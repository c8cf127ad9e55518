// The names of what a build makes: the groups of the user's sources that
// compile (with the tool each enters through), and the locator's output.
#pragma once

#include <span>

#include "engine/engine.h"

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
