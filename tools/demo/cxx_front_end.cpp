// The C++ front end of the demonstration toolchain.
//
// The real front end turns C++ into intermediate C. The host has no such
// translator, so fenk lets g++ compile the source to host assembly and wraps
// that assembly into a C file as one top-level asm statement: balk compiles
// the C file as C, the host assembler sees the C++ compiler's code unchanged,
// and every later step works on what really came from the C++ source. The
// code is freestanding (no exceptions, no run-time type information, no
// library calls), as there is no C++ library to link it with.
//
// Taken from the words: "-o" and the output, the input (the last word), -D,
// -U and -I, and "-E" and "-M" for velk -E. Every other word is left out, the
// memory model, -x (--exceptions) and the instantiation words among them.
//
// With automatic instantiation (unless --no_auto_instantiation is among the
// words) the front end writes the source's template information file, its
// base name with ".ti" in the current directory. g++ instantiates templates
// inside each object itself, so the file names no instantiation files
// ("ifn:" lines); velk still adds its header and runs the pre-linker.
#include <cstdio>

#include "engine/exit_status.h"
#include "tools/demo/demo.h"
#include "velk_tool_names.h"

namespace {

// One line of assembly as the body of a C string literal. Quotes and
// backslashes are escaped, a tab becomes \t, a question mark \? (no
// trigraph can form), and every other byte outside printable ASCII an
// octal escape of three digits, which no following digit can extend.
std::string literal_body(const std::string& line) {
    std::string body;
    for (unsigned char c : line) {
        if (c == '\\' || c == '"' || c == '?') {
            body += '\\';
            body += static_cast<char>(c);
        } else if (c == '\t') {
            body += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            body += escape;
        } else {
            body += static_cast<char>(c);
        }
    }
    return body;
}

// The file and identification directives of the C++ compiler's output:
// the C compiler writes its own, and a second ".file" would clash with its
// line information.
bool is_dropped_directive(const std::string& line) {
    std::vector<std::string> fields = demo_fields(line);
    return !fields.empty() && (fields[0] == ".file" || fields[0] == ".ident");
}

// A text that can stand inside a C comment.
std::string comment_safe(const std::string& text) {
    std::string safe = text;
    for (std::size_t at = safe.find("*/"); at != std::string::npos; at = safe.find("*/", at)) {
        safe.replace(at, 2, "* /");
    }
    return safe;
}

// The host assembly wrapped into a C translation unit as one top-level asm
// statement, every line a string literal.
std::string wrap_assembly(const std::string& assembly, const std::string& source) {
    std::string c =
        "/* Intermediate C written by the demonstration " VELK_TOOL_CXX " from " +
        comment_safe(source) +
        ":\n   the host C++ compiler's assembly for it, as one top-level asm statement. */\n"
        "__asm__(\n";
    // The C compiler's own sections are left as the asm statement found
    // them.
    c += "    \"\\t.pushsection .text\\n\"\n";
    for (const std::string& line : demo_lines(assembly)) {
        if (!is_dropped_directive(line)) c += "    \"" + literal_body(line) + "\\n\"\n";
    }
    c += "    \"\\t.popsection\\n\");\n";
    return c;
}

int write_template_info(const demo_run& run, const std::string& source) {
    std::string name = demo_replace_extension(demo_file_part(source), ".ti");
    std::string text = "Written by the demonstration " VELK_TOOL_CXX " for " + source +
                       ": the host C++ compiler instantiates templates inside each object,\n"
                       "so no instantiation files are named here.\n";
    return demo_write_file(name, text) ? STATUS_SUCCESS : demo_fail(run, "cannot write " + name);
}

int compile_to_intermediate_c(const demo_run& run, std::vector<std::string> command,
                              const std::string& output, const std::string& source) {
    std::string assembly_file = demo_temp_name(".s");
    if (assembly_file.empty()) return demo_fail(run, "cannot name a scratch file");
    command.insert(command.end(), {"-S", "-fno-exceptions", "-fno-rtti", "-fno-threadsafe-statics",
                                   "-fno-use-cxa-atexit", "-o", demo_host_name(assembly_file), "-x",
                                   "c++", demo_host_name(source)});
    int status = demo_host_run(run, command);
    std::string assembly;
    if (status == STATUS_SUCCESS && !demo_read_file(assembly_file, &assembly)) {
        status = demo_fail(run, "cannot read " + assembly_file);
    }
    demo_delete_file(assembly_file);
    if (status != STATUS_SUCCESS) return status;
    if (!demo_write_file(output, wrap_assembly(assembly, source))) {
        return demo_fail(run, "cannot write " + output);
    }
    return demo_has_word(run, "--no_auto_instantiation") ? STATUS_SUCCESS
                                                         : write_template_info(run, source);
}

}  // namespace

int demo_fenk(const demo_run& run) {
    std::string output, source;
    if (int status = demo_chain_files(run, &output, &source); status != STATUS_SUCCESS)
        return status;

    std::vector<std::string> command = demo_host_compiler("g++");
    std::string preprocess;
    for (const std::string& word : demo_chain_options(run)) {
        if (demo_add_preprocessor_word(word, &command)) continue;
        if (word == "-E" || word == "-M") preprocess = word;
    }
    if (preprocess.empty()) return compile_to_intermediate_c(run, command, output, source);
    command.insert(command.end(),
                   {preprocess, "-o", demo_host_name(output), "-x", "c++", demo_host_name(source)});
    return demo_host_run(run, command);
}
