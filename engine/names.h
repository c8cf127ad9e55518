// File names: derived and temporary names, the working directory of the
// step under way and the anchoring of names made in it, the exclusive
// creation of the engine's own files, the registry of files deleted at exit,
// and the small file-system queries the engine uses.
//
// The instantiations of a C++ source are compiled inside the instantiation
// directory, so names made there are relative to it, while names made
// elsewhere are relative to the directory the run started in. The control
// program itself never changes its directory (compile chains run side by
// side, each in its own): a step's directory is selected here, the tools
// are started in it, and the files the engine makes or deletes there are
// reached through names joined to it. The lists of files to delete
// therefore hold each name in a form that does not depend on any directory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "support/dstring.h"
#include "support/strlist.h"

// ---- names as text and in lists ------------------------------------------------

// The text of a name the caller only reads.
inline const char* name_text(const dstring* name) {
    return dstring_text(const_cast<dstring*>(name));
}
// Appends a copy of every name of the source list, in order.
void list_add_copies(strlist* list, const strlist* names);

// A blank or a tab: what separates words in an environment value (env_value,
// VELKOPT, MAKEFLAGS).
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The variable's value with leading and trailing blanks and tabs removed;
// null when unset or empty after trimming. The text is the engine's; it stays
// valid for the run.
const char* env_value(const char* variable);

// ---- derived names -------------------------------------------------------------

// The name with its extension (from the last dot) replaced; with
// drop_directory everything up to the last backslash, slash or colon goes.
dstring* derive_name(const char* name, const char* extension, int drop_directory);
// The directory, the platform's separator and the name, nothing normalised.
dstring* join_dir(const char* directory, const char* name);
// The malloc'ed result of a path function (path_join, full_path,
// program_dir) as a new name; the text is freed. Null means the function
// ran out of memory, which ends the run.
dstring* name_from_path(char* path);

// ---- the working directory of the step under way -------------------------------

// The directory the names of the step under way are relative to, which
// must be absolute; null: the directory the run started in.
void workdir_select(const dstring* directory);
const dstring* workdir_selected();
// The name by which the engine reaches the file: a relative name joined to
// the selected directory (a new text, to free), or null when the name is
// to be used as it stands.
char* workdir_reach(const char* name);
// The name, given relative to the directory the run started in (TMPDIR,
// VELKBIN), in a form that reaches the same file from the working directory
// of the step under way: made absolute while a step works elsewhere, else as
// it is. A new dstring.
dstring* start_relative_name(const char* name);
// A new name for deleting the file later: an absolute name as it is, a
// relative one joined to the working directory it was made in.
dstring* anchored_name(const dstring* name);

// ---- the file system -----------------------------------------------------------

dstring* absolute_name(const char* name);
// Ends the run when an absolute name or the current directory could not be
// made: "out of memory", or the current directory's own error when it
// cannot be determined.
[[noreturn]] void current_dir_failed();
// The current directory without its trailing separator (the root directory
// of POSIX keeps its slash); malloc'ed, or null.
char* current_dir();
// The file that replacing the named one writes: where a symbolic link
// leads, so that the link stays; else the name itself. A new dstring.
dstring* link_followed(const dstring* name);
int is_file(const char* name);
int is_dir(const char* name);
int make_dir(const char* name);

// Which of many names exist, asked before any tool runs: where the system
// searches for a missing name (plat_missing_name_searches), each directory
// the names lie in is listed once, and a name its listing does not hold is
// missing without a look-up of its own. Where the system searches the whole
// directory for a name that is missing (Windows under Wine, some network
// file systems), a look-up per source would cost the size of the directory
// each time. The listing stops after a number of entries in proportion to
// the names asked, and a directory listed only in part, or not at all,
// leaves every name in it to a look-up. Names are compared with the ASCII
// letters folded, and a name a system might read as another spelling of a
// file (non-ASCII, a short-name tilde, a trailing dot or blank) is always
// looked up, so that a name that exists is never taken for missing.
struct listed_directory {
    bool whole;
    std::set<std::string> names;  // folded
};
struct name_presence {
    std::size_t entry_limit;  // entries listed per directory at most; 0: none
    std::map<std::string, listed_directory> directories;
};
// A presence for the given number of names to be asked.
name_presence presence_for(std::size_t names);
// False when the name is certainly missing; true when it may exist (the
// caller looks it up).
bool presence_may_exist(name_presence& presence, const char* name);
// Whether the source's template information file (source_file_name with
// ext_ti: in the current directory, or beside an object named in another
// directory) is an existing regular file; with a presence, one of a batch.
int has_ti_file(const char* name, name_presence* presence = nullptr);
// Whether the object's template information file lies beside it (the
// object's name with ext_ti, directory kept): how a link finds out that an
// object came from C++.
int object_has_ti_file(const char* object);

// ---- the files of a compile into another directory -----------------------------
// A compile of one source into an object named in another directory than
// the current one (-c -o dir/x.obj, as build systems compile) makes every
// file of its own beside the object, named after it: the intermediate C, the
// assembly kept by -tmp, the template information file. The C++ front end,
// which writes its template information file into its working directory,
// runs in the object's directory. Compiles of same-name sources into
// different directories, started together from one directory, so share
// nothing. Any other compile names those files after the source, in the
// current directory.

// Settles, once the arguments are read, whether the run's object lies in
// another directory (eng.object_elsewhere and eng.object_elsewhere_dir).
void object_place_settle();
// The name of a file made for the user's source with the extension: after
// the object, beside it, when that lies elsewhere; else after the source in
// the current directory.
dstring* source_file_name(const char* source, const char* extension);

// ---- temporary and work files --------------------------------------------------
// A temporary is taken in one call, temp_take: a new name in the temporary
// directory (TMPDIR, else the current one) with the prefix "cc" and the
// extension, whose file or directory is created exclusively the moment the
// name is made, so that builds started together in one directory never
// share one; it is noted for the clean-up until its name is registered, and
// then registered where it is deleted.

// What a temporary is taken as.
enum temp_form {
    // An empty file, closed again, for a tool to write. A dry run, which
    // starts no tool, only shows the name. A name whose file cannot be
    // created for another reason than being taken (TMPDIR missing or
    // read-only) is handed out all the same: the tool that writes it
    // reports the failure, naming it.
    TEMP_FILE,
    // A file the engine writes itself (also under a dry run), open for
    // writing through temp_taken::stream, or through temp_taken::descriptor
    // for a file written in one piece; it is never opened by name. A file
    // that cannot be created is reported ("cannot open file for writing")
    // and ends the run.
    TEMP_STREAM,
    TEMP_DESCRIPTOR,
    // A directory of the run's own inside the directory given, which is
    // absolute (the instantiation directory); registered as its name is
    // made, before it exists. One that cannot be created is reported
    // ("cannot create instantiation directory") and ends the run.
    TEMP_DIRECTORY,
};

struct temp_request {
    temp_form form = TEMP_FILE;
    // The extension with its dot; null: ".tmp" for a file, none for a
    // directory.
    const char* extension = nullptr;
    // Where the name is registered for deletion: null for temp_files (at
    // exit); a compile chain's list, running_cmdfiles, the run's own
    // directories.
    strlist* registry = nullptr;
    // The directory the name is made in, relative to the directory the run
    // started in; null: the temporary directory.
    const char* directory = nullptr;
    // A name to take instead of a new one (a derived name, or one taken
    // before and given up), taken over by the call: the result's name, or
    // freed when the name is someone else's by now, which gives a null name.
    dstring* name = nullptr;
};

struct temp_taken {
    // The caller's. Relative names are reached from the working directory of
    // the step under way, where they were created.
    dstring* name = nullptr;
    // The name's entry in the registry (anchored for a file), the registry's.
    dstring* registered = nullptr;
    FILE* stream = nullptr;  // TEMP_STREAM
    int descriptor = -1;     // TEMP_DESCRIPTOR
};

temp_taken temp_take(const temp_request& request);
// Under keep_temps the name derived from the source in the current
// directory; otherwise a temporary file (temp_take), registered in
// temp_files.
dstring* work_file(const dstring* source, const char* extension);

// ---- the registry of files deleted at exit -------------------------------------

// Appends the name to the registry (null: temp_files), made absolute against
// the working directory of the moment; the entry, the registry's.
dstring* register_temp(const dstring* name, strlist* registry = nullptr);
// Deletes a registered file before the end of the run and takes its name off
// temp_files, so that the clean-up never deletes a file that someone else has
// created under the name since.
void release_temp(const dstring* name);
// Takes a registered name off temp_files without deleting anything, once
// the file is no longer under that name (renamed to where it belongs).
void forget_temp(const dstring* name);
// Deletes every name of the list (remove_file), in order, and releases the
// list with its names.
void delete_files(strlist* names);
// Queues the file for deletion once the next tool has started: a file whose
// name the run took for itself alone (created exclusively under a temporary
// name, which no step makes again), such as a command file or a chain's
// temporary assembly file. Deleting a file costs the file system more than
// making one, and may wait for the disk; so it is done while the next tool
// runs rather than before it starts. Takes the anchored name; the clean-up
// deletes what is still queued.
void delete_while_tools_run(dstring* anchored);
// Deletes the queued files. The runner calls it before it waits for a tool,
// once the tools it could start have started.
void delete_due_files();
// For the ways out (exit.h): deletes the file whose name is noted as not yet
// registered, and takes the note back.
void remove_unregistered_temp();
// For the clean-up (exit.h): deletes the registered temporary files, the
// running tools' command files and the files of the chains under way; a dry
// run, which made none of these, only gives up its header copy.
void remove_run_files();
