// The operating-system layer. Everything above it reads file names in the
// Windows form (backslash or slash, drive letters); an implementation maps a
// name to its own form at the system-call boundary (on POSIX a backslash
// becomes a slash). The names the program forms itself are written with the
// platform's directory separator (plat_dir_separator), so that what it hands
// to a child, writes into a file or prints is a name of the platform's own
// form. No name ever passes through a shell.
#pragma once

#include <cstddef>
#include <cstdio>

// ---- file status and files ------------------------------------------------

enum plat_file_kind {
    PLAT_MISSING = 0,  // does not exist, or the status query failed
    PLAT_REGULAR = 1,
    PLAT_DIRECTORY = 2,
    PLAT_OTHER = 3,  // exists, but neither a regular file nor a directory
};

// The kind of the named file; PLAT_MISSING when the status query fails.
// A link is followed: the kind is that of what it points to.
plat_file_kind plat_file_status(const char* name);

// The kind of the directory entry itself, without following a link: a
// symbolic link (on Windows any reparse point, a junction included) is
// PLAT_OTHER whatever it points to, and a dangling link is not missing. Code
// that deletes what it finds uses this, so that it never descends through a
// link into a tree elsewhere.
plat_file_kind plat_entry_status(const char* name);

// Where a symbolic link leads, followed link by link up to a name that is
// no link (and may not exist yet): a new text (malloc) for the caller to
// free. Null when the name is no link, or when its links cannot be followed
// (a loop, a name too long, no memory): the name then stands for itself.
// A program that replaces a file by renaming a new one over it replaces
// what a link leads to, and the link stays.
char* plat_link_target(const char* name);

int plat_make_dir(const char* name);       // 0, or -1 on failure
int plat_remove_dir(const char* name);     // 0, or -1; the directory must be empty
int plat_make_writable(const char* name);  // clears the read-only attribute; 0 or -1
// Deletes a file, or a link of any kind (on Windows a link to a directory
// too), never what a link points to. 0, or -1.
int plat_delete_file(const char* name);

// Opens a text stream; mode as for fopen ("r", "w", "rb", ...).
FILE* plat_open_stream(const char* name, const char* mode);

// The next byte of an open stream, or EOF, as getc. The program has one
// thread, so where the system offers it the stream's lock is not taken:
// readers that go byte by byte then cost what reading in blocks costs,
// about a quarter of getc on glibc (bench/argfile_bench).
inline int plat_stream_getc(FILE* stream) {
#ifdef _WIN32
    return std::getc(stream);
#else
    return getc_unlocked(stream);
#endif
}

// Opens the named file for reading and writing in binary mode, creating it
// when there is none; a link is followed. Its content is kept, or with
// empty set cut to nothing in place (the file stays the same file). The
// stream is not inherited by children. Null when it cannot be opened.
FILE* plat_open_update_stream(const char* name, int empty);

// Creates the named file exclusively and opens it for writing in text mode:
// fails (null) when anything of that name exists already, a link included,
// so that a name planted by someone else is never followed or overwritten.
// When it fails, *taken (unless null) tells why: 1 when the system refused
// because the name exists (on Windows also "access denied", a bounded number
// of times in a row: the answer for a file whose deletion is pending and for
// a directory of that name), 0 for any other reason. The caller decides on
// that answer alone; asking afterwards whether the name exists would race
// with whoever is creating and deleting it.
FILE* plat_create_stream(const char* name, int* taken = nullptr);

// Creates the named file exclusively, as plat_create_stream, for a text
// written in one piece: a descriptor open for writing, or -1 (*taken as
// there).
int plat_create_file(const char* name, int* taken = nullptr);
// Writes the text into the file of plat_create_file with one write, each
// line end in the form of the system's text files (CR LF on Windows), and
// closes it. 0, or -1 when the writing or the closing failed; the file is
// closed all the same.
int plat_write_and_close(int file, const char* text, std::size_t size);
// Closes the file of plat_create_file unwritten.
void plat_close_file(int file);

// Creates an empty file exclusively and closes it again, to reserve the name.
// 0 when created; 1 when the system refused because the name exists; -1 on
// any other failure.
int plat_reserve_name(const char* name);

// Renames a file over another in one step, so that a reader finds the old
// file or the new one, never a part. 0, or -1.
int plat_replace_file(const char* from, const char* to);

// The identity of an existing file: two names reach the same file exactly
// when their identities are equal, however they are spelled (a device and an
// inode number on POSIX, a volume serial number and a file index on
// Windows). A link is followed.
struct plat_file_id {
    unsigned long long volume;
    unsigned long long index;
};
// 0 with *id filled in; -1 when the file does not exist or cannot be asked.
int plat_file_identity(const char* name, plat_file_id* id);

// ---- standard streams -------------------------------------------------------

// For the start of the program: a standard stream (input, output or error)
// that the program was started without is given the null device, so that
// no file the program opens later takes its place and receives what is
// meant for that stream (or gives it to a child). The null device is opened
// the other way round (output and error for reading, input for writing), so
// that using the stream still fails as on a stream that is not there: a
// lost write is seen as before.
void plat_hold_standard_streams();

// ---- file locks -------------------------------------------------------------

// An advisory lock on a file, by which concurrent builds share or own what
// they use. A process gives up its locks when it ends, however it ends.
struct plat_lock;

// Opens the named file for locking, creating it empty when it does not
// exist; null when it cannot (Windows: after waiting a little for a file
// of that name that is being deleted to go).
plat_lock* plat_lock_open(const char* name);
// Takes the lock, shared or exclusive; with wait it waits until it can,
// else it gives up at once. 0 when taken, -1 when not.
int plat_lock_take(plat_lock* lock, int exclusive, int wait);
// Gives up the lock; the file stays open.
void plat_lock_release(plat_lock* lock);
// Whether the name still names the locked file: another process may have
// deleted or replaced it between the opening and the taking.
int plat_lock_names_file(plat_lock* lock, const char* name);
// Gives up the lock and closes the file; a null lock is allowed.
void plat_lock_close(plat_lock* lock);

// ---- directory listing ------------------------------------------------------

// A listing in the manner of a find-first/find-next search: the pattern is a
// directory with its separator followed by "*.*"; "." and ".." are among the
// names returned.
struct plat_listing;

// Starts a listing and returns the first name through *first_name (valid
// until the next call on the listing); null when the listing cannot start.
plat_listing* plat_listing_open(const char* pattern, const char** first_name);
// The next name, or null at the end.
const char* plat_listing_next(plat_listing* listing);
void plat_listing_close(plat_listing* listing);  // a null listing is allowed

// ---- current directory ------------------------------------------------------

// Writes the current directory (in the platform's own form) into the buffer.
// 0 on success; -1 when it does not fit or cannot be determined.
int plat_current_dir(char* buffer, std::size_t size);
int plat_change_dir(const char* name);  // 0, or -1

// ---- clock ----------------------------------------------------------------

// Wall-clock time as seconds since the epoch and the milliseconds within it.
void plat_clock(long* seconds, int* milliseconds);

// ---- environment ------------------------------------------------------------

const char* plat_getenv(const char* name);  // null when unset
// Puts NAME=VALUE into the program's own environment, which children inherit.
int plat_setenv(const char* name, const char* value);  // 0, or -1

// The executable suffix a program search adds ("" where there is none), the
// separator between the elements of PATH, and the directory separator the
// program writes into the names it forms: the backslash on Windows, the slash
// on POSIX. Names are read with either separator on every platform.
const char* plat_exe_suffix();
// Whether the system may search a whole directory to find that a name is
// missing (Windows: names compared without case, on FAT, network shares and
// under Wine), so that many such look-ups in one directory cost more than
// one listing of it. 0 where a look-up costs the same however large the
// directory (POSIX).
int plat_missing_name_searches();
char plat_path_list_separator();
char plat_dir_separator();
// 1 where the user gives commands to a POSIX shell (/bin/sh and its kin), so
// that a command line shown to the user is quoted for it; 0 on Windows.
int plat_posix_shell();

// ---- stop signals ---------------------------------------------------------------

// The interrupt and the other requests to stop that a build system, a closed
// terminal or a reader that went away give a program: SIGINT, SIGTERM,
// SIGHUP, SIGQUIT and SIGPIPE on POSIX; Ctrl+C, Ctrl+Break and the console's
// close, logoff and shutdown events on Windows. The handler only records
// them: the program acts on them at its own safe points, and a wait for a
// child passes each one on to the child (see plat_run).

// Installs the recording handler for every stop signal that was not ignored
// when the program started; one that was ignored stays ignored, so that a
// program started with the interrupt ignored stays uninterruptible by it.
// Returns 1 when the handler of the interrupt was installed, 0 when
// interrupts stay ignored.
int plat_interrupt_setup();
// Whether a stop signal has been recorded since start-up.
int plat_interrupt_pending();
// The stop signal recorded first, by its number on the system (a signal
// number on POSIX, the console control event on Windows, CTRL_C_EVENT being
// 0); -1 while none has come.
int plat_stop_signal();
// For the very end of the program, after its clean-up: where the convention
// of the system is that a program stopped by a signal ends by that signal
// (on POSIX every stop signal but the interrupt), it gives the recorded
// signal its default action and raises it again, so that whoever started the
// program sees it ended by the signal. Returns when there is no such signal
// (none recorded, the interrupt, any event on Windows); the caller then ends
// with the status of an interrupt.
void plat_end_by_stop_signal();

// ---- child processes ------------------------------------------------------------

struct plat_run_result {
    int started;      // 0 when the program could not be started
    int exit_code;    // the exit code the child reported (valid when it exited)
    int interrupted;  // the child was interrupted, or a stop signal was recorded
    int signal;       // non-zero: the child was ended by this (other) signal
};

// Starts the program with the argument vector (argv[0] is what the child sees
// as its name; the vector ends with a null pointer) and waits for it. The
// program is found by the system's program search: a name without a directory
// along PATH. Each stop signal that reaches this process while the child runs
// (or came before the start) is passed on to the child, and the wait goes on
// until the child has ended.
// Standard streams are inherited.
void plat_run(const char* program, char* const argv[], plat_run_result* result);

// Children that run side by side. A child is started without waiting; the
// wait returns whichever of the running children ends first. An interrupt
// that reaches this process while it waits is passed on to every running
// child, once each, and the wait goes on (as plat_run does for its one
// child).
struct plat_child_request {
    const char* program;   // found as plat_run finds it
    char* const* argv;     // as for plat_run
    const char* work_dir;  // the child's working directory; null: ours
    // 0: the standard streams are inherited. 1: the child's standard output
    // and error are collected, to be read with plat_child_output once it has
    // ended; when this program's own output and error are one file, the child
    // gets one collector for both, so that their order is kept.
    int collect;
};

struct plat_child;

// Starts the child; null when it cannot be started.
plat_child* plat_child_start(const plat_child_request* request);
// Waits until one of the running children has ended, fills in *result and
// returns it; null when no child runs.
plat_child* plat_child_wait_any(plat_run_result* result);
// What an ended child wrote to its collected streams (empty when it
// inherited them); the texts stay valid until the child is released.
void plat_child_output(const plat_child* child, const char** output, std::size_t* output_size,
                       const char** error, std::size_t* error_size);
// Passes the interrupt on to a running child (at most once).
void plat_child_interrupt(plat_child* child);
// Releases an ended child.
void plat_child_release(plat_child* child);

// Writes the bytes to the stream unchanged, also where the stream is in text
// mode (Windows, where the bytes a child wrote already hold its line ends).
void plat_write_raw(FILE* stream, const char* data, std::size_t size);

// The number of processors this program may run on (at least 1).
int plat_processor_count();

// Whether this program could open that many more files now, within its
// limit of open descriptors (1) or not (0).
int plat_descriptors_free(int wanted);

// A clock for measuring durations: microseconds from an arbitrary start,
// never going back. The start is the system's, the same for every process
// on the machine, so that the times of programs running at once compare.
long long plat_monotonic_us();

// The system's number of this process.
long plat_process_id();

// Whether an open stream is a regular file (not a device, a pipe or a
// console).
int plat_stream_is_regular(FILE* stream);
