// What builds running at once in one directory share.
//
// The default instantiation directory. Every build that uses it holds a
// shared lock on a lock file beside it ("Template.dir.lck") from the moment
// it creates or finds the directory to the end of the run. A build that
// made the directory for itself, to remove it at its end, puts a mark into
// it; a build whose settings keep the directory (for a later link) takes the
// mark away. At its end a build gives up its shared lock and asks for the
// exclusive one without waiting: only the last user gets it, and it removes
// the directory when the mark is there, and the lock file in any case. So
// no build removes files another still uses (instantiations that several
// sources share included), and the last one leaves the end state a single
// build would. A lock goes with its process however the process ends: a
// build killed on the way never keeps the directory from going; its mark
// stays, and the next build that ends last removes the directory.
//
// The files of instantiations. A front end writes the intermediate C of
// every instantiation its source uses into the directory it is given, under
// the instantiation's name, which is the same for every source that uses the
// template; the chain compiles the file and deletes it. So only one front end
// at a time may be given the instantiation directory itself: that of a build
// that holds the exclusive lock on "Template.dir.own", taken without waiting
// when the build starts and only by a build that runs one C++ chain at a
// time. Every other front end is given a directory of its chain's own inside
// the instantiation directory ("ccNNNNNN"), and its chain compiles and
// removes what it finds there. Every instantiation object is assembled in
// such a directory, the one of its chain, and renamed into the instantiation
// directory: no two builds ever write one object, and readers find an object
// whole or not at all. A lone build therefore gives its tools the words it
// always did.
//
// The instantiation file. Its update (read, merge, write) is made under an
// exclusive lock on a lock file beside it ("inst.lst.lck"); the new content
// is written to a temporary file in the same directory and renamed over the
// old, so that nobody ever reads it half written. Named by a symbolic link,
// the file the link leads to is replaced; a device or a pipe is written
// through.
#include "engine/shared_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "platform/platform.h"
#include "support/avl.h"
#include "support/path.h"
#include "support/textfile.h"

namespace {

const char* const LOCK_SUFFIX = ".lck";
// The lock of the build whose front ends write into the directory itself.
const char* const IN_PLACE_SUFFIX = ".own";
// The mark of a directory a build made to remove at its end.
const char* const MADE_MARK = "velk.made";

dstring* lock_name_of(const dstring* name) {
    dstring* lock_name = dstring_copy(name);
    dstring_add(lock_name, LOCK_SUFFIX);
    return lock_name;
}

// The lock on the named file, waited for; null when the file cannot be
// opened or the wait ends without it (an interrupt).
plat_lock* lock_named(const dstring* name, int exclusive) {
    for (;;) {
        plat_lock* lock = plat_lock_open(name_text(name));
        if (lock == nullptr) return nullptr;
        if (plat_lock_take(lock, exclusive, 1) != 0) {
            plat_lock_close(lock);
            return nullptr;
        }
        if (plat_lock_names_file(lock, name_text(name))) return lock;
        // Its last holder deleted it while we waited: the file of that name
        // now is the one that counts.
        plat_lock_close(lock);
    }
}

// Creates the directory, or finds it created (by another build, a moment
// ago perhaps); whether this run made it.
bool create_or_find(const dstring* directory) {
    if (make_dir(name_text(directory)) == 0) return true;
    if (!is_dir(name_text(directory)))
        msg_error(MSG_CANNOT_CREATE_INST_DIR, name_text(eng.inst_dir));
    return false;
}

void remove_inst_dir_tree() {
    // A run cut short while compiling instantiations is still inside the
    // instantiation directory, and Windows removes no directory that is
    // some process's current one: go back to where the run started.
    const char* start = eng.shared_files.start_dir;
    bool at_start = start != nullptr && plat_change_dir(start) == 0;
    // Back where the run started, the directory's name as given names it
    // too, and stays short where the absolute path is too long to list.
    if (remove_tree(name_text(eng.inst_dir_path)) != 0 && at_start && eng.inst_dir != nullptr) {
        remove_tree(name_text(eng.inst_dir));
    }
}

// The run's own directories that its chains did not get to remove (a run
// cut short), and the lock of the front ends writing in place.
void release_own_files() {
    strlist* own = eng.shared_files.own_dirs;
    for (uint32_t i = 0; i < strlist_count(own); ++i) {
        remove_tree(name_text(static_cast<dstring*>(strlist_get(own, i))));
    }
    if (own != nullptr) strlist_destroy(own, strlist_release_dstring);
    eng.shared_files.own_dirs = nullptr;
    if (eng.shared_files.in_place_lock != nullptr) {
        // Deleted while still held, so that nobody takes the lock of a file
        // about to go.
        remove_file(name_text(eng.shared_files.in_place_name));
        plat_lock_close(eng.shared_files.in_place_lock);
        eng.shared_files.in_place_lock = nullptr;
    }
    dstring_free(eng.shared_files.in_place_name);
    eng.shared_files.in_place_name = nullptr;
}

void release_share() {
    std::free(eng.shared_files.start_dir);
    eng.shared_files.start_dir = nullptr;
    plat_lock_close(eng.shared_files.lock);
    eng.shared_files.lock = nullptr;
    dstring_free(eng.shared_files.lock_name);
    dstring_free(eng.shared_files.mark_name);
    eng.shared_files.lock_name = eng.shared_files.mark_name = nullptr;
}

}  // namespace

void inst_dir_join(bool keeps) {
    // The current directory is known by now (the directory's name was made
    // absolute against it): only memory can fail here.
    eng.shared_files.start_dir = full_path("");
    if (eng.shared_files.start_dir == nullptr || remove_tree_prepare() != 0) {
        msg_fatal(MSG_OUT_OF_MEMORY);
    }
    eng.shared_files.lock_name = lock_name_of(eng.inst_dir_path);
    eng.shared_files.lock = lock_named(eng.shared_files.lock_name, 0);
    if (eng.shared_files.lock == nullptr) {
        engine_check_interrupt();
        // Without a lock file (its directory not writable) the run goes on
        // alone: a directory it made goes at its end, as if no other ran.
        bool created = create_or_find(eng.inst_dir_path);
        eng.remove_inst_dir = created && !keeps ? 1 : 0;
        dstring_free(eng.shared_files.lock_name);
        eng.shared_files.lock_name = nullptr;
        return;
    }
    eng.shared_files.keeps = keeps;
    eng.shared_files.mark_name = join_dir(name_text(eng.inst_dir_path), MADE_MARK);
    // Under the shared lock no build removes the directory.
    bool created = create_or_find(eng.inst_dir_path);
    if (keeps) {
        remove_file(name_text(eng.shared_files.mark_name));
    } else if (created) {
        plat_reserve_name(name_text(eng.shared_files.mark_name));
    }
}

void inst_dir_leave() {
    release_own_files();
    if (eng.shared_files.lock == nullptr) {
        if (eng.remove_inst_dir && eng.inst_dir_path != nullptr) remove_inst_dir_tree();
        release_share();
        return;
    }
    // A build that made the directory may have marked it after this run
    // joined: the settings that keep it still hold.
    // A run that ran out of memory while joining may have no mark's name.
    if (eng.shared_files.keeps && eng.shared_files.mark_name != nullptr)
        remove_file(name_text(eng.shared_files.mark_name));
    plat_lock_release(eng.shared_files.lock);
    // The shared lock is given up before the exclusive one is asked for, so
    // that of two builds ending together one always gets it.
    bool last = plat_lock_take(eng.shared_files.lock, 1, 0) == 0 &&
                plat_lock_names_file(eng.shared_files.lock, name_text(eng.shared_files.lock_name));
    if (last) {
        if (eng.shared_files.mark_name != nullptr &&
            plat_file_status(name_text(eng.shared_files.mark_name)) == PLAT_REGULAR) {
            remove_inst_dir_tree();
        }
        remove_file(name_text(eng.shared_files.lock_name));
    }
    release_share();
}

bool inst_dir_write_in_place() {
    dstring* name = dstring_copy(eng.inst_dir_path);
    dstring_add(name, IN_PLACE_SUFFIX);
    for (;;) {
        plat_lock* lock = plat_lock_open(name_text(name));
        // Without a lock file beside the directory the run goes on alone, as
        // it does without the directory's lock.
        bool alone = lock == nullptr;
        bool held_by_another = !alone && plat_lock_take(lock, 1, 0) != 0;
        if (alone || held_by_another) {
            plat_lock_close(lock);
            dstring_free(name);
            return alone;
        }
        if (plat_lock_names_file(lock, name_text(name))) {
            eng.shared_files.in_place_lock = lock;
            eng.shared_files.in_place_name = name;
            return true;
        }
        // Its holder deleted it on its way out: the file of that name now is
        // the one that counts.
        plat_lock_close(lock);
    }
}

dstring* inst_own_dir_new() {
    if (eng.shared_files.own_dirs == nullptr) eng.shared_files.own_dirs = strlist_new(4);
    return temp_take({.form = TEMP_DIRECTORY,
                      .registry = eng.shared_files.own_dirs,
                      .directory = name_text(eng.inst_dir_path)})
        .name;
}

namespace {

// Under -tmp the intermediate files a chain kept in its own directory end
// up where a lone build keeps them, in the instantiation directory, each
// renamed there whole.
void keep_in_inst_dir(const dstring* directory) {
    dir_walker* walker = dir_walker_new(0);
    if (walker == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    const auto cut = static_cast<size_t>(dstring_length(directory)) + 1;
    if (dir_walker_open(walker, name_text(directory)) == 0) {
        while (const char* entry = dir_walker_next(walker)) {
            dstring* kept = join_dir(name_text(eng.inst_dir_path), entry + cut);
            plat_replace_file(entry, name_text(kept));
            dstring_free(kept);
        }
    }
    dir_walker_free(walker);
}

}  // namespace

void inst_own_dir_done(dstring* directory) {
    strlist* own = eng.shared_files.own_dirs;
    for (uint32_t i = strlist_count(own); i-- > 0;) {
        auto entry = static_cast<dstring*>(strlist_get(own, i));
        if (std::strcmp(dstring_text(entry), name_text(directory)) == 0) {
            strlist_remove(own, i);
            dstring_free(entry);
            break;
        }
    }
    // The files waiting to be deleted go first, their tools have ended: one
    // inside the directory would be kept with the rest, or, deleted by name
    // once the directory is gone, could by then be another build's, which
    // took the free name again.
    delete_due_files();
    if (eng.keep_temps) keep_in_inst_dir(directory);
    remove_tree(name_text(directory));
    dstring_free(directory);
}

void inst_publish_object(const dstring* directory, const dstring* object) {
    dstring* from = join_dir(name_text(directory), name_text(object));
    dstring* to = join_dir(name_text(eng.inst_dir_path), name_text(object));
    int failed = plat_replace_file(name_text(from), name_text(to));
    dstring_free(from);
    if (failed != 0) msg_error(MSG_CANNOT_WRITE, name_text(to));
    dstring_free(to);
}

// ---- the instantiation file's names: the objects of all instantiations
// compiled so far, across runs, one name a line in ascending byte order
// without repeats; in memory a set ordered by byte comparison.

namespace {

int compare_names(void* key, void* data) {
    return std::strcmp(dstring_text(static_cast<dstring*>(key)),
                       dstring_text(static_cast<dstring*>(data)));
}

void write_name(void* data, void* stream) {
    auto name = static_cast<dstring*>(data);
    if (dstring_length(name) > 0) file_write_arg_ds(static_cast<FILE*>(stream), name, 1);
}

void release_name(void* data) {
    dstring_free(static_cast<dstring*>(data));
}

// Adds the name unless the set has it already (then the name is released).
avl_node* inst_set_add(avl_node* root, dstring* name) {
    if (avl_find(root, name, compare_names) != nullptr) {
        dstring_free(name);
        return root;
    }
    return avl_insert(root, name, compare_names);
}

// The file's lines; null when the file is not an existing regular file.
avl_node* inst_set_read(const dstring* name) {
    if (!is_file(name_text(name))) return nullptr;
    FILE* stream = file_open(name, "r");
    avl_node* root = nullptr;
    // The empty text the reader gives after a final newline enters the set
    // too; the writer passes over it.
    while (dstring* line = file_read_line(stream)) root = inst_set_add(root, dstring_copy(line));
    file_close(stream);
    return root;
}

// Writes the set's non-empty names in ascending order, one a line.
void inst_set_write(FILE* stream, avl_node* root) {
    avl_walk_arg(root, write_name, stream);
}

// Releases the set and its names.
void inst_set_free(avl_node* root) {
    avl_free(root, release_name);
}

// The set with the names added (the list and its names are taken over).
avl_node* with_names(avl_node* set, strlist* names) {
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        set = inst_set_add(set, static_cast<dstring*>(strlist_get(names, i)));
    }
    strlist_free(names);
    return set;
}

// A device or a pipe: what this run adds is written into it, as into any
// output named so; it can be neither read back nor replaced.
void write_through(strlist* names) {
    avl_node* set = with_names(nullptr, names);
    FILE* stream = file_open(eng.inst_file, "w");
    inst_set_write(stream, set);
    file_close(stream);
    inst_set_free(set);
}

}  // namespace

void inst_file_update(strlist* names) {
    if (plat_file_status(name_text(eng.inst_file)) == PLAT_OTHER) {
        write_through(names);
        return;
    }
    dstring* lock_name = lock_name_of(eng.inst_file);
    plat_lock* lock = lock_named(lock_name, 1);
    if (lock == nullptr) {
        engine_check_interrupt();
        msg_error(MSG_CANNOT_WRITE, name_text(lock_name));
    }
    // From here until the lock is given up, no other build reads or writes
    // the file. The lock file goes with the temporary files when the update
    // fails: the clean-up deletes it while the lock is still held.
    register_temp(lock_name);
    avl_node* set = with_names(inst_set_read(eng.inst_file), names);

    // The new content goes into a file beside the old, in the same
    // directory, so that the rename replaces it in one step; a link named as
    // the file stays, and what it leads to is replaced.
    dstring* target = link_followed(eng.inst_file);
    const char* file = name_text(target);
    const char* cut = file;
    for (const char* c = file; *c != '\0'; ++c) {
        if (std::strchr("\\/:", *c) != nullptr) cut = c + 1;
    }
    dstring* directory = dstring_new("");
    dstring_add_bytes(directory, file, static_cast<uint32_t>(cut - file));
    temp_taken written = temp_take({.form = TEMP_STREAM, .directory = name_text(directory)});
    dstring_free(directory);
    inst_set_write(written.stream, set);
    file_close(written.stream);
    inst_set_free(set);
    if (plat_replace_file(name_text(written.name), file) != 0) {
        msg_error(MSG_CANNOT_WRITE, name_text(eng.inst_file));
    }
    forget_temp(written.name);
    dstring_free(written.name);
    dstring_free(target);

    release_temp(lock_name);
    plat_lock_close(lock);
    dstring_free(lock_name);
}
