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
#include "engine/exit_status.h"
#include "tools/demo/demo.h"

namespace {

bool is_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::vector<std::string> demo_host_compiler(const char* program) {
    return {program, "-ffreestanding", "-fno-pie", "-fno-stack-protector",
            "-fno-asynchronous-unwind-tables"};
}

bool demo_add_preprocessor_word(const std::string& word, std::vector<std::string>* command) {
    if (word.size() <= 2) return false;
    if (demo_starts_with(word, "-D") || demo_starts_with(word, "-U")) {
        command->push_back(word);
    } else if (demo_starts_with(word, "-I")) {
        command->push_back("-I" + demo_host_name(word.substr(2)));
    } else {
        return false;
    }
    return true;
}

int demo_balk(const demo_run& run) {
    std::string output, input;
    if (int status = demo_chain_files(run, &output, &input); status != STATUS_SUCCESS)
        return status;

    std::vector<std::string> command = demo_host_compiler("gcc");
    std::string mode = "-S";
    for (const std::string& word : demo_chain_options(run)) {
        if (demo_add_preprocessor_word(word, &command)) continue;
        if (word == "-O" || (demo_starts_with(word, "-O") && is_digits(word.substr(2))) ||
            word == "-g" || word == "-w") {
            command.push_back(word);
        } else if (demo_starts_with(word, "-E")) {
            mode = word.find('m', 2) != std::string::npos ? "-M" : "-E";
        }
    }
    command.insert(command.end(),
                   {mode, "-o", demo_host_name(output), "-x", "c", demo_host_name(input)});
    return demo_host_run(run, command);
}

int demo_tursk(const demo_run& run) {
    std::string output, input;
    if (int status = demo_chain_files(run, &output, &input); status != STATUS_SUCCESS)
        return status;

    std::vector<std::string> command = {"as"};
    for (const std::string& word : demo_chain_options(run)) {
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
    }
    command.insert(command.end(), {"-o", demo_host_name(output), demo_host_name(input)});
    return demo_host_run(run, command);
}
