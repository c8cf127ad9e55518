// M16C command lines and command files, and the filter that keeps the
// target's "-f" options away from the command-file reader.
#include <cstring>

#include "engine/classify.h"
#include "engine/engine.h"
#include "target/m16c.h"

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
    for (uint32_t i = 0; i < strlist_count(options); ++i) {
        strlist_add(command, dstring_copy(static_cast<const dstring*>(strlist_get(options, i))));
    }
    if (warnings_suppressed(tool_type)) strlist_add(command, dstring_new("-w"));
    if (output != nullptr) {
        if (output_joined(tool_type)) {
            dstring* word = dstring_new("-o");
            dstring_add_ds(word, output);
            strlist_add(command, word);
        } else {
            strlist_add(command, dstring_new("-o"));
            strlist_add(command, dstring_copy(output));
        }
    }
    if (input != nullptr) strlist_add(command, dstring_copy(input));
}

int m16c_cmdfile_opt(int tool_type, dstring* cmdfile, dstring** option, dstring** argument) {
    if (tool_type == TOOL_WITHOUT_CMDFILE) return 0;
    *option = dstring_new("-f");
    *argument = dstring_copy(cmdfile);
    return 1;
}

int m16c_cmdfile_write(int tool_type, FILE* stream, const char* argument) {
    if (std::strchr(argument, ' ') != nullptr) {
        std::fprintf(stream, "\"%s\"", argument);
    } else {
        std::fputs(argument, stream);
    }
    // The C compiler reads one argument per line.
    std::fputs(tool_type == TOOL_CC ? "\n" : " ", stream);
    return 1;
}

int m16c_argfile_filter(char** element, char**) {
    const char* text = *element;
    if (text == nullptr) return 0;
    if (std::strncmp(text, "-fptrap", 7) == 0) return 1;
    static const char* const format_options[] = {"-f0", "-f1", "-f3", "-f2"};
    for (const char* format : format_options) {
        if (std::strcmp(text, format) == 0) return 1;
    }
    return 0;
}
