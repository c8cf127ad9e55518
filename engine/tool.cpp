// One run of one tool, in the order the run takes: the program path, the
// command line (the target's builder or the engine's own), the vector
// handed to the child and the -v echo, the command file, the start, and
// what the way the tool ended means to the control program. Also the
// target's standard libraries, the other question a tool's words put to the
// target's hooks.
//
// The vector goes to the child unchanged; where the system joins it into one
// command line (Windows), forming and quoting that line is the platform
// layer's part.
#include "engine/tool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/exit_status.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/output_order.h"
#include "engine/runner.h"
#include "engine/tool_kinds.h"
#include "platform/platform.h"
#include "startup/argfile.h"
#include "support/mmi.h"
#include "support/path.h"
#include "support/textfile.h"

// One run of one tool, from its command to its status.
struct tool_job {
    runner_job run = {};  // what the runner starts; run.owner is free for the caller
    bool dry = false;     // -v0: nothing is started
    int tool_type = 0;
    dstring* input = nullptr;
    dstring* output = nullptr;
    int per_file = 0;
    tool_words borrowed = {};  // what the command borrows
    dstring* program = nullptr;
    bool owns_program = false;  // else it is the run's (eng.tool_paths)
    strlist* command = nullptr;
    char** argv = nullptr;  // over the command's words, right after the record (job_over)
    // The command file (null when the tool takes its words directly): its
    // name as the tool gets it, the name the clean-up deletes, and the
    // option and argument that name it to the tool.
    dstring* cmdfile = nullptr;
    dstring* cmdfile_anchored = nullptr;
    const char* option = nullptr;
    dstring* argument = nullptr;  // the job's, unless it is cmdfile
    char* short_argv[4] = {};
    // The retry of a bare program name beside the control program.
    char* beside = nullptr;
};

// ---- the program path ----------------------------------------------------------

dstring* tool_path(int tool_type) {
    const dstring* progname =
        tool_type > 0 && tool_type < TOOL_TYPE_COUNT ? eng.tool_progname[tool_type] : nullptr;
    // A type the target names no program for gets an empty name, which
    // cannot be started and is reported as such by the run.
    const char* name = progname != nullptr ? name_text(progname) : "";

    if (!eng.tool_dir_found) {
        eng.tool_dir = env_value("VELKBIN");
        if (eng.tool_dir == nullptr && eng.home_dir != nullptr && eng.home_dir[0] != '\0') {
            eng.tool_dir = eng.home_dir;
        }
        eng.tool_dir_found = true;
    }
    const char* directory = eng.tool_dir;
    if (directory == nullptr) return dstring_new(name);

    // A relative directory holds for the directory the run started in, also
    // while the instantiations are compiled elsewhere.
    if (workdir_selected() == nullptr) return name_from_path(path_join(directory, name));
    dstring* reachable = start_relative_name(directory);
    char* joined = path_join(dstring_text(reachable), name);
    dstring_free(reachable);
    return name_from_path(joined);
}

namespace {

// The program path for a run of the step under way. Where the run started,
// it is the same for every run of the type and is made once; a step that
// works elsewhere (a relative VELKBIN then reads differently) gets its own.
dstring* program_path(int tool_type, bool* owned) {
    bool cached = workdir_selected() == nullptr && tool_type > 0 && tool_type < TOOL_TYPE_COUNT;
    *owned = !cached;
    if (!cached) return tool_path(tool_type);
    dstring*& path = eng.tool_paths[tool_type];
    if (path == nullptr) path = tool_path(tool_type);
    return path;
}

}  // namespace

// ---- the engine's own command line, for a target that registers no builder ----

namespace {

// A tool type without a row takes the plain forms.
constexpr tool_kind PLAIN_TOOL = {};

void add_output_words(strlist* command, const tool_kind& kind, dstring* output) {
    if (kind.output_joined) {
        list_add_joined(command, "-o", name_text(output));
        return;
    }
    const bool preprocessing = kind.preprocess_output_word != nullptr && eng.preprocess_mode != 0;
    list_add_word(command, preprocessing ? kind.preprocess_output_word : "-o");
    strlist_add(command, output);
}

// The option that asks the tool for error files, and the name of the error
// file where the tool takes one: the input's (or the output's) name with
// ext_ecp, in the current directory.
void add_error_file_words(strlist* command, const tool_kind& kind, dstring* input,
                          dstring* output) {
    if (kind.error_option == nullptr) return;
    if (!kind.error_file_named) {
        list_add_word(command, kind.error_option);
        return;
    }
    dstring* named = input != nullptr ? input : output;
    if (named == nullptr) return;
    list_add_word(command, kind.error_option);
    strlist_add(command, derive_name(dstring_text(named), eng.ext_ecp, 1));
}

// Program, output, error-file words, options, auxiliary file and input.
void build_command(strlist* command, int tool_type, dstring* program, const strlist* options,
                   dstring* input, dstring* output, dstring* aux) {
    const tool_kind* row = tool_kind_of(tool_type);
    const tool_kind& kind = row != nullptr ? *row : PLAIN_TOOL;
    strlist_add(command, program);
    if (output != nullptr) add_output_words(command, kind, output);
    if (eng.error_files) add_error_file_words(command, kind, input, output);
    for (uint32_t i = 0; i < strlist_count(options); ++i)
        strlist_add(command, strlist_get(options, i));
    if (kind.closing_word != nullptr) list_add_word(command, kind.closing_word);
    if (aux != nullptr) {
        if (hooks.cc_input_args_func != nullptr) {
            hooks.cc_input_args_func(command, input, aux);
        } else {
            strlist_add(command, aux);
            if (input != nullptr) strlist_add(command, input);
        }
    } else if (input != nullptr) {
        strlist_add(command, input);
    }
}

}  // namespace

void tool_command_free(strlist* command, const tool_words* borrowed) {
    // The options' words stand in the command in their order, each one
    // where the builder put it; any other word but the program path and
    // the three names is the run's own.
    uint32_t next = 0;
    const strlist* options = borrowed->options;
    for (uint32_t i = 0; i < strlist_count(command); ++i) {
        void* word = strlist_get(command, i);
        if (next < strlist_count(options) && word == strlist_get(options, next)) {
            ++next;
        } else if (word != borrowed->input && word != borrowed->output && word != borrowed->aux &&
                   word != borrowed->program) {
            dstring_free(static_cast<dstring*>(word));
        }
    }
    strlist_free(command);
}

namespace {

// ---- the vector and the echo ---------------------------------------------------

const char* word_at(const strlist* command, uint32_t i) {
    return name_text(static_cast<const dstring*>(strlist_get(command, i)));
}

// A job and the vector over its command's words are one block: the job
// record, then the vector of text pointers, ending with a null pointer.
int32_t job_size(const strlist* command) {
    return static_cast<int32_t>(sizeof(tool_job) + (strlist_count(command) + 1) * sizeof(char*));
}

// A new job of the fields given, its vector over the command filled in; the
// vector borrows the words.
tool_job* job_over(const tool_job& fields) {
    const strlist* command = fields.command;
    auto* job = static_cast<tool_job*>(mmi_alloc(job_size(command)));
    *job = fields;
    job->argv = reinterpret_cast<char**>(job + 1);
    uint32_t count = strlist_count(command);
    for (uint32_t i = 0; i < count; ++i) {
        job->argv[i] = dstring_text(static_cast<dstring*>(strlist_get(command, i)));
    }
    job->argv[count] = nullptr;
    return job;
}

// Where the user pastes a command into a POSIX shell, a word that the shell
// would change (split, expand, match as a pattern, read as a comment, a
// redirection or an assignment) is shown in single quotes, so that the
// pasted line runs the tool with the words velk gives it. The characters
// that change a word wherever they stand, the brace and the exclamation mark
// for bash (brace expansion, history).
constexpr const char* SHELL_SPECIAL = " \t\n|&;<>()$`\\\"'*?[{!";

bool shell_changes(const char* word, bool command_name) {
    if (*word == '\0') return true;  // it would vanish
    if (std::strpbrk(word, SHELL_SPECIAL) != nullptr) return true;
    // A comment, a home directory (bash also expands one after "=" or ":").
    if (*word == '#' || *word == '~') return true;
    if (std::strstr(word, "=~") != nullptr || std::strstr(word, ":~") != nullptr) return true;
    return command_name && std::strchr(word, '=') != nullptr;
}

// In single quotes, inside which the shell changes nothing; a single quote
// closes them, stands escaped, and opens them again.
void echo_shell_quoted(std::string& line, const char* word) {
    line += '\'';
    for (const char* p = word; *p != '\0'; ++p) {
        if (*p == '\'') {
            line += "'\\''";
        } else {
            line += *p;
        }
    }
    line += '\'';
}

// Windows' echo: double quotes around a word that holds one of the
// characters that would split or mislead its command line.
bool needs_echo_quotes(const char* word) {
    return std::strpbrk(word, " \t;()") != nullptr;
}

// One word of the "+" line, after its separating blank.
void echo_word(std::string& line, const char* word, bool command_name) {
    line += ' ';
    if (plat_posix_shell()) {
        if (shell_changes(word, command_name)) {
            echo_shell_quoted(line, word);
        } else {
            line += word;
        }
        return;
    }
    bool quoted = needs_echo_quotes(word);
    if (quoted) line += '"';
    line += word;
    if (quoted) line += '"';
}

// The "+" line of -v: every word of the command, quoted where the system's
// command line would take it otherwise. Put together piece by piece rather
// than formatted (with thousands of options, -v0 spends most of its time
// here), and written as one piece: where standard output is not buffered
// (a Windows console or device) every piece would be a write of its own.
void echo(const strlist* command) {
    std::string line = "+";
    for (uint32_t i = 0; i < strlist_count(command); ++i) {
        echo_word(line, word_at(command, i), i == 0);
    }
    line += '\n';
    output_text(stdout, line.c_str());
}

}  // namespace

// ---- the words of a command file -----------------------------------------------
//
// The writers (the target's, or the engine's own) only put double quotes
// around a word that holds a blank. The reader gives quote characters, tabs,
// an empty word and a backslash before a line end a meaning of their own, so
// such a word would reach the tool changed: it's.c as an unclosed quote,
// -DV=a'b' as -DV=ab, "x".c as x.c, a word with a tab as two words,
// -IC:\inc\ joined with the word on the next line. Such a word goes to the
// writer in the reader's quoted form (argfile_quote), every character
// inside a quoted section; a word that begins with a double quote is no
// exception, since every word the engine hands a tool is meant as it stands. That
// form holds no blank unless the word does; a blank is then written as a
// line end, which the reader turns back into a blank inside a section, so
// that the writer adds no quotes of its own. A line end or carriage return
// inside a word has no form the reader gives back (it reads them as a blank
// or drops them): such a word is refused before the command file is written.

namespace {

bool goes_as_written(const char* word) {
    std::size_t length = std::strlen(word);
    if (length == 0) return false;
    if (std::strpbrk(word, "\"'\t") != nullptr) return false;
    return word[length - 1] != '\\';
}

// The quoted form with every blank as a line end. A line end right after a
// backslash would join the lines, so the section is closed and opened again
// first: a backslash before the closing quote is kept by the reader.
dstring* without_blanks(const char* quoted) {
    dstring* form = dstring_alloc(static_cast<int>(std::strlen(quoted) * 3));
    char section = '\0';
    for (const char* p = quoted; *p != '\0'; ++p) {
        if (section == '\0') {
            section = *p;
        } else if (*p == section) {
            section = '\0';
        } else if (*p == ' ') {
            if (p[-1] == '\\') {
                dstring_add_char(form, section);
                dstring_add_char(form, section);
            }
            dstring_add_char(form, '\n');
            continue;
        }
        dstring_add_char(form, *p);
    }
    return form;
}

void write_with(int tool_type, dstring* text, const char* word) {
    if (hooks.cc_cmdfile_write_func != nullptr) {
        hooks.cc_cmdfile_write_func(tool_type, text, word);
    } else {
        text_add_arg(text, word, 1);
    }
}

}  // namespace

namespace {

// The room the command file's text takes, nearly always: every word after
// the program path with a separator and a pair of quotes. 0 with
// *unwritable at the first word that no command file can carry; both
// found in one reading of the words.
uint32_t words_room(const strlist* command, const char** unwritable) {
    uint32_t room = 0;
    for (uint32_t i = 1; i < strlist_count(command); ++i) {
        const char* word = word_at(command, i);
        std::size_t carried = std::strcspn(word, "\r\n");
        if (word[carried] != '\0') {
            *unwritable = word;
            return 0;
        }
        room += static_cast<uint32_t>(carried) + 3;
    }
    *unwritable = nullptr;
    return room;
}

}  // namespace

const char* tool_unwritable_word(const strlist* command) {
    const char* unwritable = nullptr;
    words_room(command, &unwritable);
    return unwritable;
}

void tool_write_word(int tool_type, dstring* text, const char* word) {
    if (goes_as_written(word)) {
        write_with(tool_type, text, word);
        return;
    }
    if (*word == '\0') {
        write_with(tool_type, text, "\"\"");
        return;
    }
    // A failing allocation is reported by the reader's library and ends the
    // run through the engine's reporter.
    char* quoted = argfile_quote(word);
    dstring* form = without_blanks(quoted);
    std::free(quoted);
    write_with(tool_type, text, dstring_text(form));
    dstring_free(form);
}

// ---- the command file ----------------------------------------------------------
//
// The words after the program path go into a file created afresh for the
// run, the tool is started with the command-file option, and the file is
// deleted once the tool has ended, while the next tool runs (names.h).

namespace {

// Whether the tool reads a command file, and with which option and argument.
int cmdfile_wanted(int tool_type, dstring* cmdfile, const char** option, dstring** argument) {
    if (hooks.cc_cmdfile_opt_func != nullptr) {
        return hooks.cc_cmdfile_opt_func(tool_type, cmdfile, option, argument);
    }
    *option = "-f";
    *argument = cmdfile;
    return 1;
}

// The text of the command file: every word after the program path, with at
// least the room asked. It is put together in the run's buffer, which every
// command file of the run uses in turn (each is written out before the next
// one is begun), so that a tool run allocates none.
dstring* command_text(int tool_type, const strlist* command, uint32_t room) {
    dstring*& text = eng.cmdfile_text;
    if (text == nullptr) {
        text = dstring_alloc(static_cast<int>(room));
    } else {
        dstring_clear(text);
        dstring_reserve(text, room);
    }
    for (uint32_t i = 1; i < strlist_count(command); ++i) {
        tool_write_word(tool_type, text, word_at(command, i));
    }
    return text;
}

char* text_of(dstring* word) {
    return word != nullptr ? dstring_text(word) : const_cast<char*>("");
}

// The names of the command file and of what names it to the tool.
void release_cmdfile_names(tool_job* job) {
    if (job->argument != job->cmdfile) dstring_free(job->argument);
    dstring_free(job->cmdfile);
    job->argument = nullptr;
    job->cmdfile = nullptr;
    job->option = nullptr;
}

// Takes the name off the list of command files under way.
void forget_running(const dstring* anchored) {
    int index = strlist_index_of(eng.running_cmdfiles, anchored);
    if (index >= 0) strlist_remove(eng.running_cmdfiles, static_cast<uint32_t>(index));
}

// Hands the job's command file (if any) over for deletion while the next
// tool runs, and releases what names it.
void remove_cmdfile(tool_job* job) {
    if (job->cmdfile_anchored != nullptr) {
        // Queued before it leaves the running ones, so that the clean-up
        // always knows it.
        delete_while_tools_run(job->cmdfile_anchored);
        forget_running(job->cmdfile_anchored);
        job->cmdfile_anchored = nullptr;
    }
    release_cmdfile_names(job);
}

// Writes the command file of the job holding every word after the program
// path and points the job's start at it, or, when the target's tool takes
// no command file, points the start at the whole vector.
void write_cmdfile(tool_job* job) {
    // The command file is created together with its name, exclusively, and
    // written through the descriptor of that creation, in one piece. It is
    // never opened by name, so nothing planted under the name, a link
    // included, is followed.
    // Known to the clean-up from now on, so that a run cut short while the
    // file exists still deletes it.
    temp_taken cmdfile = temp_take(
        {.form = TEMP_DESCRIPTOR, .extension = eng.ext_cmd, .registry = eng.running_cmdfiles});
    job->cmdfile = cmdfile.name;
    job->cmdfile_anchored = cmdfile.registered;
    int file = cmdfile.descriptor;

    if (cmdfile_wanted(job->tool_type, job->cmdfile, &job->option, &job->argument)) {
        // The tool would read such a word as other words than it is.
        const char* unwritable = nullptr;
        uint32_t room = words_room(job->command, &unwritable);
        if (unwritable != nullptr) {
            plat_close_file(file);
            msg_error(MSG_INVALID_ARGUMENT, unwritable);
        }
        dstring* text = command_text(job->tool_type, job->command, room);
        int written = plat_write_and_close(file, dstring_text(text),
                                           static_cast<std::size_t>(dstring_length(text)));
        if (written != 0) msg_error(MSG_CLOSE_ERROR);
        job->short_argv[0] = job->argv[0];
        job->short_argv[1] = const_cast<char*>(job->option != nullptr ? job->option : "");
        job->short_argv[2] = text_of(job->argument);
        job->short_argv[3] = nullptr;
        job->run.argv = job->short_argv;
    } else {
        // The tool takes its words directly; the file made with the name is
        // not needed and is deleted while the tool runs, as every command
        // file is once its tool has ended.
        plat_close_file(file);
        remove_cmdfile(job);
        job->run.argv = job->argv;
    }
}

}  // namespace

// ---- the target's standard libraries ------------------------------------------

namespace {

// The order of the questions: the C++ kinds first, then the C kinds.
const int cxx_kinds[] = {LIB_CXX_OTHER, LIB_CXX};
const int c_kinds[] = {LIB_C, LIB_MATH, LIB_FLOAT, LIB_RUNTIME};

void add_kind(int tool_type, int kind, strlist* list) {
    if (dstring* name = hooks.cc_lib_name_func(tool_type, kind)) strlist_add(list, name);
}

}  // namespace

void add_target_libs(int tool_type, int cxx, strlist* list) {
    if (list == nullptr) return;
    if (cxx) {
        for (int kind : cxx_kinds) add_kind(tool_type, kind, list);
    }
    for (int kind : c_kinds) add_kind(tool_type, kind, list);
}

// ---- the run -------------------------------------------------------------------

tool_job* tool_prepare(int tool_type, const strlist* options, dstring* input, dstring* output,
                       dstring* aux, int per_file) {
    bool owns_program = false;
    dstring* program = program_path(tool_type, &owns_program);
    // Room for the options and the few words around them from the start:
    // a vector of thousands of options is not grown ten times over.
    strlist* command = strlist_new(strlist_count(options) + 10);
    if (hooks.cc_cmdline_func != nullptr) {
        hooks.cc_cmdline_func(command, tool_type, program, options, input, output, aux);
    } else {
        build_command(command, tool_type, program, options, input, output, aux);
    }
    tool_job* job = job_over({.dry = eng.dry_run != 0,
                              .tool_type = tool_type,
                              .input = input,
                              .output = output,
                              .per_file = per_file,
                              .borrowed = {options, input, output, aux, program},
                              .program = program,
                              .owns_program = owns_program,
                              .command = command});

    // With several sources, the first tool of each source's chain names it.
    if (per_file && eng.source_total > 1 && input != nullptr) {
        std::string line = dstring_text(input);
        line += ":\n";
        output_text(stdout, line.c_str());
    }
    if (eng.verbose) echo(job->command);
    if (!job->dry) write_cmdfile(job);

    job->run.tool_type = tool_type;
    job->run.input = input != nullptr ? dstring_text(input) : nullptr;
    job->run.output = output_selected();
    job->run.work_dir = workdir_selected();
    return job;
}

runner_job* tool_runner_job(tool_job* job) {
    return job->dry ? nullptr : &job->run;
}

namespace {

void release_job(tool_job* job) {
    std::free(job->beside);
    const int32_t size = job_size(job->command);
    tool_command_free(job->command, &job->borrowed);
    if (job->owns_program) dstring_free(job->program);
    mmi_free(job, size);
}

// Puts the given program name back after a retry beside the control
// program.
void restore_name(tool_job* job) {
    if (job->beside == nullptr) return;
    char** start = const_cast<char**>(job->run.argv);
    start[0] = dstring_text(static_cast<dstring*>(strlist_get(job->command, 0)));
    std::free(job->beside);
    job->beside = nullptr;
}

}  // namespace

void tool_abandon(tool_job* job) {
    // The clean-up deletes the file by the name on eng.running_cmdfiles and
    // releases that name.
    job->cmdfile_anchored = nullptr;
    release_cmdfile_names(job);
    release_job(job);
}

int tool_complete(tool_job** held, int raw_status) {
    tool_job* job = *held;
    int status = STATUS_SUCCESS;
    if (!job->dry) {
        // An interrupt ends the control program here.
        if (raw_means_interrupt(raw_status)) engine_exit(STATUS_INTERRUPTED);
        status = tool_status_of_raw(raw_status);
        char** start = const_cast<char**>(job->run.argv);
        // A bare name the system's search did not find may still lie beside
        // the control program.
        if (status == STATUS_NOT_STARTED && job->beside == nullptr &&
            std::strpbrk(start[0], "\\/:") == nullptr) {
            job->beside = program_dir(nullptr, nullptr, start[0]);
            if (job->beside == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
            start[0] = job->beside;
            return TOOL_START_AGAIN;
        }
        restore_name(job);
        if (status == STATUS_NOT_STARTED) msg_fatal(MSG_CANNOT_EXECUTE, start[0]);
        remove_cmdfile(job);
    }
    dstring* input = job->input;
    dstring* output = job->output;
    int tool_type = job->tool_type;
    int per_file = job->per_file;
    *held = nullptr;
    release_job(job);
    if (hooks.cc_tool_done_func != nullptr)
        hooks.cc_tool_done_func(tool_type, input, output, per_file);
    engine_check_interrupt();
    return status;
}

int run_tool(int tool_type, const strlist* options, dstring* input, dstring* output, dstring* aux,
             int per_file) {
    tool_job* job = tool_prepare(tool_type, options, input, output, aux, per_file);
    for (;;) {
        int raw = 0;
        if (runner_job* run = tool_runner_job(job)) {
            // A stop that came before (a reader of -v's echo that went away
            // gives SIGPIPE right here) starts no tool.
            engine_check_interrupt();
            raw = RAW_NOT_STARTED;
            // Nothing else runs here: the one slot is free.
            runner_reserve();
            if (runner_start(run)) runner_wait(&raw);
        }
        int status = tool_complete(&job, raw);
        if (status != TOOL_START_AGAIN) return status;
    }
}
