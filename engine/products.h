// The names of what a build makes: the groups of the user's sources that
// compile (with the tool each enters through), the products of a source's
// compile chain, and the locator's output.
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
// The name of a file a chain makes for its source that is not the -o name:
// a user's source's file follows its object (source_file_name); a file the
// engine made itself (unnamed) keeps the name derived from it in the
// directory it is compiled in.
dstring* named_after(bool unnamed, const dstring* source, const char* extension);
// The name of a stage's product: the -o name when the run stops after this
// stage and has a single source, else named after the source. A file the
// engine made itself never takes the -o name.
dstring* product_name(bool unnamed, int stops_here, const dstring* source, const char* extension);
// The file that the chain of a source of the type leaves behind: the object,
// or under -cc or -cs the stage's product where the chain stops.
dstring* chain_product(int tool_type, const dstring* source);
// Appends every file the chain of a source of the type writes under a name
// in the user's space (not a temporary name): the stages' products as far
// as the stop options go.
void chain_named_files(int tool_type, const dstring* source, strlist* names);
