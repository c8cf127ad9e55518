// The C compiler and the assembler of the demonstration toolchain.
//
// balk: gcc turns the C source (or the intermediate C of the C++ front end
// and the muncher, which gcc would not know by its extension: hence "-x c")
// into host assembly. Taken from its words: "-o" and the output, the input
// (the last word), -D, -U and -I, -O and -O<digits>, -g, -w (no warnings, as
// in gcc), and "-E" (with the letter m: "-M", dependencies) for velk -E.
// Every other word is a target word and is left out: -e, -M<model>,
// -C<cpu>, -R, -S, -T, -gf, -gl, -gn, -ivo, -m, -Jn, -Jf, -Za, -Zs, -Zv,
// -Zw, -align_func, -align_data, -A, -F, -H, -r, -s, -si, -u, -z, and the
// words of -Wc.
//
// tursk: the host assembler. Taken: "-o" and the output, the input, -I,
// -D<name>[=<value>] (a symbol, as --defsym; 1 without a value), -g and
// -ghl (debug information), -w (no warnings). Left out: -e, -C<cpu>, -U,
// -h, -t and the words of -Wa.
#include "tools/demo/demo.h"

namespace {

// The words between the tool's first word and its input, without "-o" and
// the output; each handed to the mapper.
template <typename Mapper>
void map_options(const demo_run& run, Mapper map) {
    for (std::size_t i = 0; i + 1 < run.words.size(); ++i) {
        if (run.words[i] == "-o") {
            ++i;
            continue;
        }
        map(run.words[i]);
    }
}

bool is_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The words that say where the host output goes, or a message.
int check_files(const demo_run& run, const std::string& output, const std::string& input) {
    if (output.empty()) return demo_fail(run, "no output file: the words hold no \"-o\" and name");
    if (input.empty() || input[0] == '-') return demo_fail(run, "no input file");
    return 0;
}

}  // namespace

int demo_balk(const demo_run& run) {
    std::string output = demo_paired_output(run);
    std::string input = demo_last_word(run);
    if (int status = check_files(run, output, input)) return status;

    std::vector<std::string> options;
    std::string mode = "-S";
    map_options(run, [&](const std::string& word) {
        if (word.size() > 2 && (demo_starts_with(word, "-D") || demo_starts_with(word, "-U"))) {
            options.push_back(word);
        } else if (word.size() > 2 && demo_starts_with(word, "-I")) {
            options.push_back("-I" + demo_host_name(word.substr(2)));
        } else if (word == "-O" || (demo_starts_with(word, "-O") && is_digits(word.substr(2)))) {
            options.push_back(word);
        } else if (word == "-g" || word == "-w") {
            options.push_back(word);
        } else if (demo_starts_with(word, "-E")) {
            mode = word.find('m', 2) != std::string::npos ? "-M" : "-E";
        }
    });

    // Freestanding code: nothing of the host's C library or start-up is
    // linked, so the compiler must not call into it (stack protector) nor
    // ask for position-independent code that a start-up would relocate.
    std::vector<std::string> command = {"gcc", mode, "-ffreestanding", "-fno-pie",
                                        "-fno-stack-protector", "-fno-asynchronous-unwind-tables"};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"-o", demo_host_name(output), "-x", "c", demo_host_name(input)});
    return demo_host_run(run, command);
}

int demo_tursk(const demo_run& run) {
    std::string output = demo_paired_output(run);
    std::string input = demo_last_word(run);
    if (int status = check_files(run, output, input)) return status;

    std::vector<std::string> command = {"as"};
    map_options(run, [&](const std::string& word) {
        if (word.size() > 2 && demo_starts_with(word, "-I")) {
            command.insert(command.end(), {"-I", demo_host_name(word.substr(2))});
        } else if (word.size() > 2 && demo_starts_with(word, "-D")) {
            std::string symbol = word.substr(2);
            if (symbol.find('=') == std::string::npos) symbol += "=1";
            command.insert(command.end(), {"--defsym", symbol});
        } else if (word == "-g" || word == "-ghl") {
            command.push_back("-g");
        } else if (word == "-w") {
            command.push_back("-W");
        }
    });
    command.insert(command.end(), {"-o", demo_host_name(output), demo_host_name(input)});
    return demo_host_run(run, command);
}
