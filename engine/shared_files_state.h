// The shared files' part of the run state (engine_state::shared_files),
// apart from the module's operations (shared_files.h).
#pragma once

struct dstring;
struct plat_lock;
struct strlist;

// The module's part of the run state (engine_state::shared_files): this
// run's part in the instantiation directory.
struct shared_files_state {
    plat_lock* lock = nullptr;
    dstring* lock_name = nullptr;
    dstring* mark_name = nullptr;
    bool keeps = false;
    // The directory the run started in (full_path("")), taken when the run
    // joins: removing the directory at the end takes no memory then, also
    // when the end comes for want of it.
    char* start_dir = nullptr;
    // The lock by which this run alone has its front ends write the files of
    // instantiations into the instantiation directory itself, and its name.
    bool front_ends_in_place = true;
    plat_lock* in_place_lock = nullptr;
    dstring* in_place_name = nullptr;
    // The run's own directories inside the instantiation directory that
    // still exist (its chains remove them when they end).
    strlist* own_dirs = nullptr;
};
