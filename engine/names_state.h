// The names module's part of the run state (engine_state::names), apart
// from the module's operations (names.h), so that the record holds it
// without every user of the record seeing them.
#pragma once

#include <cstddef>
#include <forward_list>
#include <string>

struct dstring;

// The temporary directory of the names made without a directory asked for
// while the steps work where the run started, and what every such name is
// formed from: found at the run's first such name (TMPDIR is read once).
struct temp_dir_forms {
    bool found = false;
    // env_value's text of TMPDIR; null: the current directory.
    const char* directory = nullptr;
    // Where a name's file part starts: after the directory and the
    // separator added to it.
    std::size_t file_start = 0;
    // The directory with that separator in the anchored form; a name's
    // anchored form is this followed by its file part.
    std::string anchor;
};

// The module's part of the run state (engine_state::names).
struct names_state {
    // The working directory of the step under way (workdir_select); null
    // while the compile steps work where the run started.
    const dstring* workdir = nullptr;
    // The texts env_value has handed out. A text stays valid for the whole
    // run, so a value that changes gets a new entry; an unchanged one is
    // reused.
    std::forward_list<std::string> env_texts;
    temp_dir_forms temp_dir;
};
