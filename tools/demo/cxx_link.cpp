// The C++ tools around the link: the pre-linker, the dump tool and the
// muncher of the demonstration toolchain.
//
// hovsk writes the object list that "-o" names: the objects among its words
// (those ending in ".obj" or ".o", before "--"), one a line, each checked to
// exist. g++ has instantiated every template inside the objects already, so
// no object is added. Left out: -v (beyond a count), -i, -T<target>, -O,
// -D, -N, -b, -S, -L<dir>, the words of -Wpl, and the libraries.
//
// sarsk writes the dump that "-o" joined to a name gives: the symbol table
// of the linked file as nm lists it, by address. Left out: -e1.
//
// gamsk writes a C file from the dump. The host compiler already lists a
// program's static constructors (the functions named _GLOBAL__sub_I_...) in
// the .init_array section, so nothing has to be collected to call them; the
// C file names the constructors found in a comment and defines their number
// as __velk_ctor_count, which shows up in the map. Left out: -i3.
#include <cstdio>
#include <string>

#include "engine/exit_status.h"
#include "platform/platform.h"
#include "tools/demo/demo.h"
#include "velk_tool_names.h"

namespace {

bool ends_with_either(const std::string& word, const char* first, const char* second) {
    for (const char* end : {first, second}) {
        std::string tail = end;
        if (word.size() > tail.size() &&
            word.compare(word.size() - tail.size(), tail.size(), tail) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> constructors_in_dump(const std::string& dump) {
    std::vector<std::string> found;
    for (const std::string& line : demo_lines(dump)) {
        std::vector<std::string> fields = demo_fields(line);
        if (!fields.empty() && demo_starts_with(fields.back(), "_GLOBAL__sub_I_")) {
            found.push_back(fields.back());
        }
    }
    return found;
}

}  // namespace

int demo_hovsk(const demo_run& run) {
    std::string output = demo_paired_output(run);
    if (output.empty()) return STATUS_SUCCESS;  // asked for no object list
    std::string list;
    std::size_t count = 0;
    for (std::size_t i = 0; i < run.words.size() && run.words[i] != "--"; ++i) {
        const std::string& word = run.words[i];
        if (word == "-o") {
            ++i;
            continue;
        }
        if (word.empty() || word[0] == '-' || !ends_with_either(word, ".obj", ".o")) continue;
        if (plat_file_status(word.c_str()) != PLAT_REGULAR) {
            return demo_fail(run, "cannot find object " + word);
        }
        list += word + "\n";
        ++count;
    }
    if (!demo_write_file(output, list)) return demo_fail(run, "cannot write " + output);
    if (demo_has_word(run, "-v")) {
        std::string note = run.tool + ": " + std::to_string(count) + " objects listed in " + output;
        std::printf("%s\n", note.c_str());
    }
    return STATUS_SUCCESS;
}

int demo_sarsk(const demo_run& run) {
    std::string output;
    if (int status = demo_need_glued_output(run, &output); status != STATUS_SUCCESS) return status;
    std::string input = demo_last_word(run);
    if (input.empty() || input[0] == '-') return demo_fail(run, "no input file");
    return demo_host_run(run, {"nm", "-n", demo_host_name(input)}, output);
}

int demo_gamsk(const demo_run& run) {
    std::string output, dump_name;
    if (int status = demo_chain_files(run, &output, &dump_name); status != STATUS_SUCCESS)
        return status;
    std::string dump;
    if (!demo_read_file(dump_name, &dump)) return demo_fail(run, "cannot read " + dump_name);

    std::vector<std::string> constructors = constructors_in_dump(dump);
    std::string c = "/* Written by the demonstration " VELK_TOOL_MUNCH " from the dump " +
                    demo_file_part(dump_name) +
                    ".\n   The host compiler lists static constructors in .init_array itself;"
                    " found in the dump:\n";
    for (const std::string& name : constructors) c += "     " + name + "\n";
    if (constructors.empty()) c += "     (none)\n";
    c += "*/\nconst unsigned long __velk_ctor_count = " + std::to_string(constructors.size()) +
         ";\n";
    if (!demo_write_file(output, c)) return demo_fail(run, "cannot write " + output);
    return STATUS_SUCCESS;
}
