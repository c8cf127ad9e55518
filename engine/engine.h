// The control engine's state record and hook registry.
//
// The engine keeps its settings, extension settings, file lists and tool
// option lists in one process-wide record, `eng`; a target description
// customises the engine only through the hook slots in `hooks`, which it
// fills with the set_cc_* operations before engine_main runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Each module's part of the run state is declared apart from the module's
// operations, in its <module>_state.h: the record holds every part by value,
// and a source sees only the operations of the modules it includes.
#include "engine/jobserver_state.h"
#include "engine/names_state.h"
#include "engine/output_order_state.h"
#include "engine/pipeline_schedule_state.h"
#include "engine/runner_state.h"
#include "engine/shared_files_state.h"
#include "engine/trace_state.h"
#include "support/dstring.h"
#include "support/strlist.h"

// One row of an option table: the option as typed, what a tool receives in
// its place (null: the name itself; "": only the value), and the flag word.
struct option_entry {
    const char* name;
    const char* replacement;
    uint32_t flags;
};

// Tool types: the number a hook is told which tool a question is about.
// Types 4 and 11 are the control program itself; 7 and 12 to 15 name no
// tool of this toolchain, yet a target is asked for their programs too.
// What the engine knows of each tool it runs is its row in tool_kinds.h.
enum {
    TOOL_ASM = 1,
    TOOL_CC = 2,
    TOOL_CXX = 3,
    TOOL_LC = 5,
    TOOL_LINK = 6,
    TOOL_MUNCH = 8,
    TOOL_PRELINK = 9,
    TOOL_DUMP = 10,
    TOOL_SELF = 11,
    TOOL_TYPE_COUNT = 16,  // tool_progname is indexed 1 to 15
};

// Library kinds: what cc_lib_name_func is asked for with a tool type. The
// engine only knows the order in which it asks (add_target_libs); what each
// kind names is the target's, the M16C names are given here.
enum {
    LIB_CXX = 1,        // the C++ library
    LIB_C = 2,          // the C library
    LIB_FLOAT = 3,      // floating point
    LIB_RUNTIME = 4,    // the run-time support
    LIB_MATH = 5,       // mathematics
    LIB_CXX_OTHER = 6,  // a further C++ library, asked for first; the M16C target has none
};

// Locator output formats (lc_format).
enum { LC_TIOF = 0, LC_IEEE = 1, LC_SREC = 2, LC_IHEX = 3, LC_NONE = 99 };

// preprocess_mode bits.
enum { PP_ONLY = 1, PP_MAKE_DEPS = 2, PP_LINES = 4 };

// Where next_argument stands: the VELKOPT words first, then the argument
// vector from element 1 (arguments).
struct argument_cursor {
    // The VELKOPT text, cut in place into its words as they are handed out.
    std::string env_words;
    size_t env_position = 0;
    bool env_left = false;
    int vector_count = 0;
    char** vector = nullptr;
    int vector_position = 0;
    // Set when the vector is the start-up's expansion, which the run then
    // owns and engine_reset releases.
    bool owns_vector = false;
};

// An option table's rows, in search order, and their positions grouped by
// the second character of the rows' names, each group in search order
// (options): an option can only match a row whose name has its own second
// character. Group c is the rows at grouped[group_start[c]] up to
// grouped[group_start[c + 1]].
constexpr std::size_t OPTION_GROUPS = 256;
struct option_block {
    const option_entry* rows = nullptr;
    uint32_t count = 0;
    const uint32_t* grouped = nullptr;
    const uint32_t* group_start = nullptr;  // OPTION_GROUPS + 1 entries
};

// The search list, table by table: the engine's -W rows, the target's first
// table, the engine's output formats, main table and added rows, the
// target's second table. The engine's groups are made when the program is
// compiled (option_tables.h); the target's tables, registered at run time,
// are grouped into the storage below.
struct option_search_list {
    std::array<option_block, 6> blocks;
    // The grouped positions of the target's first table, then its second's.
    std::vector<uint32_t> target_grouped;
    std::array<std::array<uint32_t, OPTION_GROUPS + 1>, 2> target_group_start;
};

// The position of the first element of recompile_opts with each text
// (options), so that the duplicate checks stay constant-time however many
// options are given. An open-addressing table, at most half full, that keeps
// no copies of the texts: a slot holds the text's hash in its high half and
// the element's position + 1 in its low half (0: empty).
struct recompile_index {
    const strlist* list = nullptr;
    uint32_t indexed = 0;
    uint32_t used = 0;
    std::vector<uint64_t> slots;
    // The word last recorded, to pass over the same option given again at
    // once without a look-up, and the room the next word is built in.
    std::string last_word;
    const strlist* last_list = nullptr;
    uint32_t last_count = 0;
    std::string word;
};

// A word of a tool list that a row with OPT_FILE_VALUE added: its list, its
// position there and where its file or directory begins (options_anchored).
struct file_value {
    const strlist* list;
    uint32_t index;
    uint32_t offset;
};

// A failure to get memory: none yet; its report under way (keeping the
// report for its place in the output may need memory as well); reported,
// the way out under way; failed again on the way out, which then ends at
// once.
enum memory_failure_stage { MEMORY_FINE, MEMORY_REPORTING, MEMORY_REPORTED, MEMORY_FAILED_AGAIN };

// The state of one run, grouped by how long each part lives. engine_reset()
// releases what the record owns and returns every member to the value given
// here; the target registration then fills its part again.
struct engine_state {
    // ---- Target constants: set by the target's registration before
    // engine_init, which gives the extension lists left null their defaults.
    // Lists end with a null entry.
    const char* const* ext_cxx_src = nullptr;
    const char* const* ext_c_src = nullptr;
    const char* const* ext_pcp_src = nullptr;
    const char* const* ext_asm_src = nullptr;
    const char* const* ext_obj_in = nullptr;
    const char* const* ext_lib_in = nullptr;
    const char* const* ext_abs_in = nullptr;
    const char* ext_ecp = ".ecp";
    const char* ext_ti = ".ti";
    const char* ext_olf = ".olf";
    const char* ext_ic = ".ic";
    const char* ext_src = ".src";
    const char* ext_pp_out = ".i";
    const char* ext_obj = ".obj";
    const char* ext_dump = ".dmp";
    const char* ext_link_out = ".out";
    // The locator's output; a format option replaces it when the arguments
    // have been read.
    const char* ext_lc_out = nullptr;
    const char* ext_tiof = ".abs";
    const char* ext_ieee = ".abs";
    const char* ext_srec = ".sre";
    const char* ext_ihex = ".hex";
    const char* ext_dsc = ".dsc";
    const char* ext_map = ".map";
    const char* ext_cmd = ".cmd";

    // ---- Settings taken from the options (a target may preset some in its
    // registration, such as make_map). Text settings are owned.
    dstring* memory_model = nullptr;
    dstring* output_file = nullptr;
    int abs_list = 0;
    int lc_format = LC_NONE;
    int stop_at_ic = 0;
    int stop_at_src = 0;
    int stop_at_obj = 0;
    int stop_at_link = 0;
    int force_cxx = 0;
    int force_c = 0;
    int force_munch = 0;
    int force_prelink = 0;
    int cxx_exceptions = 0;
    int cxx_warnings = 0;
    int preprocess_mode = 0;
    int error_files = 0;
    int make_map = 0;
    int lib_variant_s = 0;
    int std_libs = 1;
    int keep_temps = 0;
    int verbose = 0;
    int dry_run = 0;
    int auto_instantiate = 1;
    int remove_inst_flags = 0;
    dstring* inst_dir = nullptr;
    int inst_dir_given = 0;
    dstring* inst_file = nullptr;
    dstring* dependency_file = nullptr;  // --dependency_file: where the make rules go
    int instantiate_given = 0;
    int one_inst_per_obj = 1;
    int list_object_files = 0;
    int prelink_local_only = 0;
    int prelink_copy_if_nonlocal = 0;
    // Tools that may run at once (-j); 1 is the sequential build.
    int jobs = 1;
    int jobs_seen = 0;
    // "Only the first of the two given counts": set once either option of a
    // pair, or a take-once option, has been seen.
    int auto_inst_seen = 0;
    int one_inst_seen = 0;
    int exceptions_seen = 0;

    // ---- File and tool lists, made by engine_init and released together
    // (engine_create_lists). Elements are dstrings owned by the engine.
    strlist* cxx_files = nullptr;
    strlist* c_files = nullptr;
    strlist* ic_files = nullptr;
    strlist* pcp_files = nullptr;
    strlist* asm_files = nullptr;
    strlist* obj_files = nullptr;
    strlist* lib_files = nullptr;
    strlist* out_files = nullptr;
    strlist* abs_files = nullptr;
    // Every input file as given, in order: the files the build never writes
    // over (output_guard.h).
    strlist* input_files = nullptr;

    // Tool option lists.
    strlist* asm_opts = nullptr;
    strlist* c_opts = nullptr;
    strlist* ic_opts = nullptr;
    strlist* cxx_opts = nullptr;
    strlist* lc_opts = nullptr;
    strlist* link_opts = nullptr;
    strlist* munch_opts = nullptr;
    strlist* prelink_opts = nullptr;
    strlist* dump_opts = nullptr;
    strlist* recompile_opts = nullptr;
    recompile_index recompile_seen;
    // The words of the tool lists that name files or directories.
    std::vector<file_value> file_values;
    // The glued word made last for the option under way: the rows of one
    // option that route it to several tools (-D to the C compiler, the
    // assembler and the front end) put the one word into each of their
    // lists and into recompile_opts, which then share it
    // (engine_release_lists frees it once).
    dstring* option_word = nullptr;

    // Option search list: pointers to the static option_entry rows (never
    // copied).
    option_search_list option_search;

    // ---- Values the run derives while it reads its arguments and builds.
    argument_cursor arguments;
    dstring* base_file = nullptr;  // owned
    int ti_count = 0;
    int dsc_count = 0;
    // Program names by tool type, fetched once from cc_progname_func (owned).
    dstring* tool_progname[TOOL_TYPE_COUNT] = {};
    // The program path of each tool type for the steps that work where the
    // run started, made at the type's first run (owned).
    dstring* tool_paths[TOOL_TYPE_COUNT] = {};
    // The directory the tools are started from, found at the run's first
    // program path: VELKBIN's text of env_value, else home_dir; null: none.
    bool tool_dir_found = false;
    const char* tool_dir = nullptr;
    // The buffer every command file's text is put together in (owned).
    dstring* cmdfile_text = nullptr;
    // The control program's own directory (owned).
    char* home_dir = nullptr;
    // Whether the run does C++ work as far as the warnings of the C compiler
    // and the assembler go (-1: not decided yet, see cxx_mode).
    int cxx_mode_decided = -1;
    int source_total = 0;
    int cxx_build = 0;
    uint32_t obj_count = 0;  // obj_files and lib_files counted when the pipeline starts
    uint32_t lib_count = 0;
    dstring* inst_dir_path = nullptr;  // owned
    // A single source's object named in another directory than the current
    // one, absolute, and that directory; null otherwise (names.h,
    // object_place_settle). Owned.
    dstring* object_elsewhere = nullptr;
    dstring* object_elsewhere_dir = nullptr;
    int remove_inst_dir = 0;
    int olf_in_use = 0;
    dstring* olf_file = nullptr;          // owned
    dstring* tmp_ti_file = nullptr;       // owned
    dstring* dependency_rules = nullptr;  // the rules gathered for dependency_file (owned)
    // The headers those rules name, each once, for their empty rules; the
    // names make cannot be told, each warned about once (dependencies.h).
    strlist* dependency_headers = nullptr;
    strlist* dependency_unnamed = nullptr;
    // The back half's own parts, each described in its state header: names and
    // the working directory of the step under way, the output segments, the
    // runner's slots and how it starts tools, the compile chains' schedule.
    names_state names;
    output_order_state output;
    runner_state runner;
    schedule_state schedule;

    // ---- The clean-up registry: what engine_cleanup removes on every way
    // out.
    // Temporary files registered for deletion (names owned by the list).
    strlist* temp_files = nullptr;
    // Files that exist only while a tool or a compile chain runs. A run that
    // ends early (interrupt, fatal or error message, tool status 3 or 255)
    // leaves through engine_exit, whose clean-up removes them too: the
    // command file of every tool under way (names owned by the list), and
    // the chain_temps list of every compile chain under way (a list of
    // strlist*, borrowed from the chains).
    strlist* running_cmdfiles = nullptr;
    strlist* active_chains = nullptr;
    // Files the run is done with, whose names it took for itself alone,
    // waiting to be deleted while the next tool runs (names owned by the
    // list; names.h, delete_while_tools_run).
    strlist* deletions_due = nullptr;
    // The temporary file created last, until it is registered for deletion
    // (in temp_files, a chain's list or running_cmdfiles): registering takes
    // memory, and a run that runs out of it meanwhile still deletes the
    // file. A buffer of its own, so that keeping the name takes none.
    char unregistered_temp[4096] = {};
    // The clean-up runs once; once it has begun, a failure to get memory no
    // longer ends the run (see engine_out_of_memory).
    bool cleanup_started = false;
    // How far a failure to get memory has come (engine_out_of_memory).
    memory_failure_stage memory_failure = MEMORY_FINE;
    // Given back by the clean-up before the record is reset: the jobserver's
    // connection and tokens, the trace file, this run's part in the
    // instantiation directory.
    jobserver_client jobserver;
    trace_state trace;
    shared_files_state shared_files;
};

extern engine_state eng;

// Releases what the record owns (lists, names, settings) and returns every
// member to its start. The target's registration must run again before the
// next engine_init. The hook slots are the target's and stay.
void engine_reset();

// Creates every file list and tool option list (room for 10 elements each)
// and the list of compile chains under way; engine_init calls it.
void engine_create_lists();
// Releases the lists that exist, with their names, and forgets them; lists
// not made yet are passed over.
void engine_release_lists();
// Appends a new dstring holding the word.
void list_add_word(strlist* list, const char* word);
// Appends one new word, the prefix followed by the text ("-d" and "x.dsc"
// give "-dx.dsc").
void list_add_joined(strlist* list, const char* prefix, const char* text);

// ---- hook slots ----------------------------------------------------------------

typedef dstring* (*cc_progname_fn)(int tool_type);
typedef dstring* (*cc_lib_name_fn)(int tool_type, int kind);
typedef void (*cc_args_fn)();
typedef int (*cc_control_fn)(const char* argument);
typedef int (*cc_input_file_fn)(const char* name);
typedef int (*cc_option_fn)(const option_entry* entry, const char* value);
typedef dstring* (*cc_target_name_fn)();
typedef dstring* (*cc_kept_text_fn)();  // the target keeps the result
typedef void (*cc_incr_link_fn)(int tool_type, strlist* args);
typedef void (*cc_lc_default_fn)(strlist* args);
// Fills the command of a tool run. The program path, the options' own words
// and the input, output and auxiliary names go into it as they are,
// borrowed (the run releases only the words made for it), so that a run
// with thousands of options copies none of them.
typedef void (*cc_cmdline_fn)(strlist* command, int tool_type, dstring* program,
                              const strlist* options, dstring* input, dstring* output,
                              dstring* aux);
typedef void (*cc_input_args_fn)(strlist* command, dstring* input, dstring* aux);
// Whether the tool takes its words in a command file and, when it does, the
// option that names the file to it (*option, a text of the target's that
// lives for the run) and the option's argument (*argument: the command
// file's name itself, borrowed, or a new dstring the run releases).
typedef int (*cc_cmdfile_opt_fn)(int tool_type, dstring* cmdfile, const char** option,
                                 dstring** argument);
// Appends one word to the text of a command file, which goes out in one
// piece once every word is in.
typedef int (*cc_cmdfile_write_fn)(int tool_type, dstring* text, const char* argument);
typedef void (*cc_tool_done_fn)(int tool_type, dstring* input, dstring* output, int flag);
typedef void (*cc_init_fn)();
typedef void (*cc_usage_fn)(FILE* stream);

struct engine_hooks {
    cc_progname_fn cc_progname_func = nullptr;
    cc_lib_name_fn cc_lib_name_func = nullptr;
    cc_args_fn cc_args_start_func = nullptr;
    cc_args_fn cc_args_done_func = nullptr;
    cc_control_fn cc_control_func = nullptr;
    cc_input_file_fn cc_input_file_func = nullptr;
    cc_option_fn cc_option_func = nullptr;
    const option_entry* cc_option_table = nullptr;
    const option_entry* cc_option_table2 = nullptr;
    cc_target_name_fn cc_target_name_func = nullptr;
    cc_kept_text_fn cc_lib_dir_func = nullptr;
    cc_kept_text_fn cc_link_undef_func = nullptr;
    cc_incr_link_fn cc_incr_link_func = nullptr;
    cc_lc_default_fn cc_lc_default_func = nullptr;
    cc_cmdline_fn cc_cmdline_func = nullptr;
    cc_input_args_fn cc_input_args_func = nullptr;
    cc_cmdfile_opt_fn cc_cmdfile_opt_func = nullptr;
    cc_cmdfile_write_fn cc_cmdfile_write_func = nullptr;
    cc_tool_done_fn cc_tool_done_func = nullptr;
    cc_init_fn cc_init_func = nullptr;
    cc_usage_fn cc_usage_func = nullptr;
};

extern engine_hooks hooks;

void set_cc_progname_func(cc_progname_fn f);
void set_cc_lib_name_func(cc_lib_name_fn f);
void set_cc_args_start_func(cc_args_fn f);
void set_cc_args_done_func(cc_args_fn f);
void set_cc_control_func(cc_control_fn f);
void set_cc_input_file_func(cc_input_file_fn f);
void set_cc_option_func(cc_option_fn f);
void set_cc_option_tables(const option_entry* first, const option_entry* second);
void set_cc_target_name_func(cc_target_name_fn f);
void set_cc_lib_dir_func(cc_kept_text_fn f);
void set_cc_link_undef_func(cc_kept_text_fn f);
void set_cc_incr_link_func(cc_incr_link_fn f);
void set_cc_lc_default_func(cc_lc_default_fn f);
void set_cc_cmdline_func(cc_cmdline_fn f);
void set_cc_input_args_func(cc_input_args_fn f);
void set_cc_cmdfile_opt_func(cc_cmdfile_opt_fn f);
void set_cc_cmdfile_write_func(cc_cmdfile_write_fn f);
void set_cc_tool_done_func(cc_tool_done_fn f);
void set_cc_init_func(cc_init_fn f);
void set_cc_usage_func(cc_usage_fn f);
