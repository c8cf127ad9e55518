// The M16C target's hooks and their registration: the row of each tool
// (program, output word, command file and its form, warnings, libraries,
// phase word) that the hooks read, tool, target and library names, the
// argument hooks (fixed phase words, the memory model, the target's own
// options), command lines and command files, and the filter that keeps the
// target's "-f" options away from the command-file reader.
#include <array>
#include <cstring>

#include "engine/classify.h"
#include "engine/engine.h"
#include "engine/locator_formats.h"
#include "engine/messages.h"
#include "engine/tool_kinds.h"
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

// ---- the tools: one row per tool type, read by the hooks below ------------------------

namespace {

// The control program answers to type 4 as well as to TOOL_SELF.
constexpr int TOOL_CONTROL_PROGRAM = 4;
// The one tool type that is given its words directly, without a command file.
constexpr int TOOL_WITHOUT_CMDFILE = 12;

// What the target decides for each tool type. A type without a row has no
// program and the plain forms.
struct m16c_tool {
    int tool_type = 0;
    // The program (the tools' names are the build's, VELK_TOOLS); null: none.
    const char* program = nullptr;
    // The output as "-o" joined to the name, rather than "-o" and the name.
    bool output_joined = false;
    // The words go into a command file, named to the tool by "-f".
    bool command_file = true;
    // The command file holds one word per line, else words separated by
    // blanks.
    bool word_per_line = false;
    // Given "-w" in a build that does C++ work, unless -wc++ keeps the
    // warnings.
    bool quiet_in_cxx_builds = false;
    // Given the standard libraries as "-l" words, else as file names.
    bool library_options = false;
    // The word put into the tool's option lists before the first argument,
    // so that it comes before every user option; null: none.
    const char* phase_word = nullptr;
};

constexpr m16c_tool tool_rows[] = {
    {.tool_type = TOOL_ASM,
     .program = VELK_TOOL_ASM,
     .quiet_in_cxx_builds = true,
     .phase_word = "-e"},
    {.tool_type = TOOL_CC,
     .program = VELK_TOOL_CC,
     .word_per_line = true,
     .quiet_in_cxx_builds = true,
     .phase_word = "-e"},
    {.tool_type = TOOL_CXX, .program = VELK_TOOL_CXX},
    {.tool_type = TOOL_CONTROL_PROGRAM, .program = "velk"},
    {.tool_type = TOOL_LC, .program = VELK_TOOL_LC, .output_joined = true, .phase_word = "-e"},
    {.tool_type = TOOL_LINK,
     .program = VELK_TOOL_LINK,
     .output_joined = true,
     .library_options = true,
     .phase_word = "-e"},
    {.tool_type = TOOL_MUNCH, .program = VELK_TOOL_MUNCH},
    {.tool_type = TOOL_PRELINK,
     .program = VELK_TOOL_PRELINK,
     .library_options = true,
     .phase_word = "-S"},
    {.tool_type = TOOL_DUMP, .program = VELK_TOOL_DUMP, .output_joined = true, .phase_word = "-e1"},
    {.tool_type = TOOL_SELF, .program = "velk"},
    {.tool_type = TOOL_WITHOUT_CMDFILE, .command_file = false},
};

// The rows by tool type, every type from 0 to TOOL_TYPE_COUNT - 1 with one.
constexpr std::array<m16c_tool, TOOL_TYPE_COUNT> tools_by_type() {
    std::array<m16c_tool, TOOL_TYPE_COUNT> tools = {};
    for (int type = 0; type < TOOL_TYPE_COUNT; ++type) tools[type].tool_type = type;
    for (const m16c_tool& row : tool_rows) tools[row.tool_type] = row;
    return tools;
}

// Each tool type has one row at most, within the types there are (type 0 is
// none, its plain row stands for every number that is no type); a phase word
// goes to a tool the engine keeps option lists for.
constexpr bool tool_rows_well_formed() {
    std::array<bool, TOOL_TYPE_COUNT> seen = {};
    for (const m16c_tool& row : tool_rows) {
        if (row.tool_type <= 0 || row.tool_type >= TOOL_TYPE_COUNT || seen[row.tool_type])
            return false;
        seen[row.tool_type] = true;
        // By type, not through tool_kind_of: a sanitizer build may not compare the
        // address of a table row with null in a constant expression.
        bool listed = false;
        for (const tool_kind& kind : tool_kinds) listed = listed || kind.type == row.tool_type;
        if (row.phase_word != nullptr && !listed) return false;
    }
    return true;
}
static_assert(tool_rows_well_formed(),
              "a tool type has two rows or is none of the types, or a phase word has no list");

constexpr std::array<m16c_tool, TOOL_TYPE_COUNT> tools = tools_by_type();

// The row of the tool type; a number that is no tool type gets type 0's.
// One look-up, as the command-file writer asks for every word.
const m16c_tool& tool_of(int tool_type) {
    return tools[static_cast<unsigned>(tool_type) < TOOL_TYPE_COUNT ? tool_type : 0];
}

}  // namespace

// ---- tool program names, target name and standard library names ---------------------

int m16c_fptrap = 0;

namespace {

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

}  // namespace

dstring* m16c_progname(int tool_type) {
    const char* program = tool_of(tool_type).program;
    return program != nullptr ? dstring_new(program) : nullptr;
}

dstring* m16c_target_name() {
    return dstring_new("m16c");
}

dstring* m16c_lib_name(int tool_type, int kind) {
    const library_kind* found = find_library(kind);
    if (found == nullptr) return nullptr;
    const library_kind& library = *found;
    const bool as_option = tool_of(tool_type).library_options;
    dstring* name = dstring_alloc(10);
    if (as_option) dstring_add(name, "-l");
    dstring_add(name, library.base);
    dstring_add_ds(name, eng.memory_model);
    if (library.suffix != nullptr && *library.suffix_wanted) dstring_add(name, library.suffix);
    if (!as_option) dstring_add(name, ".lib");
    return name;
}

// ---- argument hooks --------------------------------------------------------------------

void m16c_args_start() {
    // Each of the tool's option lists (both of the C compiler's) gets the
    // tool's word.
    for (const m16c_tool& tool : tool_rows) {
        if (tool.phase_word == nullptr) continue;
        for_each_list(*tool_kind_of(tool.tool_type),
                      [&](auto list) { list_add_word(eng.*list, tool.phase_word); });
    }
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

bool warnings_suppressed(int tool_type) {
    return tool_of(tool_type).quiet_in_cxx_builds && cxx_mode() && !eng.cxx_warnings;
}

}  // namespace

void m16c_cmdline(strlist* command, int tool_type, dstring* program, const strlist* options,
                  dstring* input, dstring* output, dstring*) {
    strlist_add(command, program);
    for (uint32_t i = 0; i < strlist_count(options); ++i)
        strlist_add(command, strlist_get(options, i));
    if (warnings_suppressed(tool_type)) strlist_add(command, dstring_new("-w"));
    if (output != nullptr) {
        if (tool_of(tool_type).output_joined) {
            list_add_joined(command, "-o", dstring_text(output));
        } else {
            strlist_add(command, dstring_new("-o"));
            strlist_add(command, output);
        }
    }
    if (input != nullptr) strlist_add(command, input);
}

int m16c_cmdfile_opt(int tool_type, dstring* cmdfile, const char** option, dstring** argument) {
    if (!tool_of(tool_type).command_file) return 0;
    *option = "-f";
    *argument = cmdfile;
    return 1;
}

int m16c_cmdfile_write(int tool_type, dstring* text, const char* argument) {
    bool quoted = std::strchr(argument, ' ') != nullptr;
    if (quoted) dstring_add_char(text, '"');
    dstring_add(text, argument);
    if (quoted) dstring_add_char(text, '"');
    dstring_add_char(text, tool_of(tool_type).word_per_line ? '\n' : ' ');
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
