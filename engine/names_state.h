// The names module's part of the run state (engine_state::names), apart
// from the module's operations (names.h), so that the record holds it
// without every user of the record seeing them.
#pragma once

#include <forward_list>
#include <string>

struct dstring;

// The module's part of the run state (engine_state::names).
struct names_state {
    // The working directory of the step under way (workdir_select); null
    // while the compile steps work where the run started.
    const dstring* workdir = nullptr;
    // The texts env_value has handed out. A text stays valid for the whole
    // run, so a value that changes gets a new entry; an unchanged one is
    // reused.
    std::forward_list<std::string> env_texts;
};
