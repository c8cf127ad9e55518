// The M16C target's hooks and their registration: tool, target and library
// names, the argument hooks (fixed phase words, the memory model, the target's
// own options), command lines and command files, and the filter that keeps the
// target's "-f" options away from the command-file reader.
#include <cstring>

#include "engine/classify.h"
#include "engine/engine.h"
#include "engine/locator_formats.h"
#include "engine/messages.h"
#include "startup/argfile.h"
#include "target/m16c.h"
#include "velk_tool_names.h"

// ---- registration ------------------------------------------------------------------

void m16c_register() {
    set_cc_option_tables(m16c_option_table, nullptr);
    set_cc_usage_func(m16c_usage);
    set_cc_progname_func(m16c_progname);
    set_cc_target_name_func(m16c_target_name);
    set_cc_lib_name_func(m16c_lib_name);
    set_cc_cmdline_func(m16c_cmdline);
    set_cc_option_func(m16c_option);
    set_cc_control_func(m16c_control);
    set_cc_args_start_func(m16c_args_start);
    set_cc_args_done_func(m16c_args_done);
    set_cc_cmdfile_opt_func(m16c_cmdfile_opt);
    set_cc_cmdfile_write_func(m16c_cmdfile_write);
    argfile_set_filter(m16c_argfile_filter);
    // The target's own setting starts each run afresh, as the record does
    // after engine_reset.
    m16c_fptrap = 0;
    eng.ext_dump = ".pr";
    eng.ext_lc_out = ".abs";
    // A locator map file is made unless -nomap is given.
    eng.make_map = 1;
}

// ---- tool program names, target name and standard library names ---------------------

int m16c_fptrap = 0;

namespace {

// The control program answers to type 4 as well as to TOOL_SELF.
constexpr int TOOL_CONTROL_PROGRAM = 4;

// The program of each tool type (the tools' names are the build's,
// VELK_TOOLS); the types not listed have none.
struct tool_program {
    int tool_type;
    const char* name;
};

const tool_program tool_programs[] = {
    {TOOL_ASM, VELK_TOOL_ASM},     {TOOL_CC, VELK_TOOL_CC},
    {TOOL_CXX, VELK_TOOL_CXX},     {TOOL_CONTROL_PROGRAM, "velk"},
    {TOOL_LC, VELK_TOOL_LC},       {TOOL_LINK, VELK_TOOL_LINK},
    {TOOL_MUNCH, VELK_TOOL_MUNCH}, {TOOL_PRELINK, VELK_TOOL_PRELINK},
    {TOOL_DUMP, VELK_TOOL_DUMP},   {TOOL_SELF, "velk"},
};

// The standard libraries: base name, then the memory model, then the suffix
// while its setting is on. LIB_CXX_OTHER names none here.
struct library_kind {
    int kind;
    const char* base;
    const char* suffix;
    const int* suffix_wanted;
};

const library_kind library_kinds[] = {
    {LIB_CXX, "cp", "x", &eng.cxx_exceptions}, {LIB_C, "c", "s", &eng.lib_variant_s},
    {LIB_FLOAT, "fp", "t", &m16c_fptrap},      {LIB_RUNTIME, "rt", nullptr, nullptr},
    {LIB_MATH, "m", "s", &eng.lib_variant_s},
};

const library_kind* find_library(int kind) {
    for (const library_kind& library : library_kinds) {
        if (library.kind == kind) return &library;
    }
    return nullptr;
}

// The linker and the pre-linker take "-l" words; other tools a file name.
bool takes_l_option(int tool_type) {
    return tool_type == TOOL_LINK || tool_type == TOOL_PRELINK;
}

}  // namespace

dstring* m16c_progname(int tool_type) {
    for (const tool_program& program : tool_programs) {
        if (program.tool_type == tool_type) return dstring_new(program.name);
    }
    return nullptr;
}

dstring* m16c_target_name() {
    return dstring_new("m16c");
}

dstring* m16c_lib_name(int tool_type, int kind) {
    const library_kind* found = find_library(kind);
    if (found == nullptr) return nullptr;
    const library_kind& library = *found;
    dstring* name = dstring_alloc(10);
    if (takes_l_option(tool_type)) dstring_add(name, "-l");
    dstring_add(name, library.base);
    dstring_add_ds(name, eng.memory_model);
    if (library.suffix != nullptr && *library.suffix_wanted) dstring_add(name, library.suffix);
    if (!takes_l_option(tool_type)) dstring_add(name, ".lib");
    return name;
}

// ---- argument hooks --------------------------------------------------------------------

void m16c_args_start() {
    // Added before the first argument is read, so they come before every
    // user option.
    list_add_word(eng.asm_opts, "-e");
    list_add_word(eng.c_opts, "-e");
    list_add_word(eng.ic_opts, "-e");
    list_add_word(eng.lc_opts, "-e");
    list_add_word(eng.link_opts, "-e");
    list_add_word(eng.prelink_opts, "-S");
    list_add_word(eng.dump_opts, "-e1");
}

void m16c_args_done() {
    if (eng.memory_model == nullptr) {
        eng.memory_model = dstring_new("s");
    } else {
        const char* model = dstring_text(eng.memory_model);
        if (std::strcmp(model, "s") != 0 && std::strcmp(model, "l") != 0) {
            msg_error(MSG_INVALID_MODEL, model);
        }
    }
    // Every derived output name follows the -o name.
    if (eng.output_file != nullptr) {
        dstring_free(eng.base_file);
        eng.base_file = dstring_copy(eng.output_file);
    }
}

int m16c_option(const option_entry* entry, const char* value) {
    if (std::strcmp(entry->name, "-C") == 0) {
        // The table routes -C<cpu> to the assembler and the front end; the C
        // compiler of user C sources gets it here.
        list_add_joined(eng.c_opts, "-C", value);
    } else if (std::strcmp(entry->name, "-fptrap") == 0) {
        m16c_fptrap = 1;
    }
    return 0;
}

int m16c_control(const char*) {
    return 1;
}

// ---- command lines, command files and the command-file filter --------------------------

namespace {

// The one tool type that is given its words directly, without a command file.
constexpr int TOOL_WITHOUT_CMDFILE = 12;

// The locator, the linker and the dump tool take "-o" joined to the name.
bool output_joined(int tool_type) {
    return tool_type == TOOL_LC || tool_type == TOOL_LINK || tool_type == TOOL_DUMP;
}

bool warnings_suppressed(int tool_type) {
    return (tool_type == TOOL_ASM || tool_type == TOOL_CC) && cxx_mode() && !eng.cxx_warnings;
}

}  // namespace

void m16c_cmdline(strlist* command, int tool_type, const char* program, const strlist* options,
                  dstring* input, dstring* output, dstring*) {
    strlist_add(command, dstring_new(program));
    for (uint32_t i = 0; i < strlist_count(options); ++i)
        strlist_add(command, strlist_get(options, i));
    if (warnings_suppressed(tool_type)) strlist_add(command, dstring_new("-w"));
    if (output != nullptr) {
        if (output_joined(tool_type)) {
            list_add_joined(command, "-o", dstring_text(output));
        } else {
            strlist_add(command, dstring_new("-o"));
            strlist_add(command, output);
        }
    }
    if (input != nullptr) strlist_add(command, input);
}

int m16c_cmdfile_opt(int tool_type, dstring* cmdfile, dstring** option, dstring** argument) {
    if (tool_type == TOOL_WITHOUT_CMDFILE) return 0;
    *option = dstring_new("-f");
    *argument = dstring_new(dstring_text(cmdfile));
    return 1;
}

int m16c_cmdfile_write(int tool_type, dstring* text, const char* argument) {
    bool quoted = std::strchr(argument, ' ') != nullptr;
    if (quoted) dstring_add_char(text, '"');
    dstring_add(text, argument);
    if (quoted) dstring_add_char(text, '"');
    // The C compiler reads one argument per line.
    dstring_add_char(text, tool_type == TOOL_CC ? '\n' : ' ');
    return 1;
}

int m16c_argfile_filter(char** element, char**) {
    const char* text = *element;
    if (text == nullptr) return 0;
    if (std::strncmp(text, "-fptrap", 7) == 0) return 1;
    // The locator's format words are options too, whatever formats there are.
    for (const locator_format& format : locator_formats) {
        if (std::strcmp(text, format.locator_word) == 0) return 1;
    }
    return 0;
}
