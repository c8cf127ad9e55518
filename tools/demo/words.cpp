// How a demonstration tool takes its words: its name from the program path,
// the words from the command file, and the queries the tools make on them.
#include <cstdio>
#include <cstring>

#include "engine/exit_status.h"
#include "platform/platform.h"
#include "startup/argfile.h"
#include "tools/demo/demo.h"

namespace {

// Only "-f" standing alone names a command file (velk gives the name as the
// next word); every longer word that begins with "-f" is a tool option, such
// as the locator's "-f0" to "-f3".
int keep_f_options(char** element, char** /*next*/) {
    const char* text = *element;
    return text != nullptr && std::strncmp(text, "-f", 2) == 0 && text[2] != '\0' ? 1 : 0;
}

// The program path without directory, quotes and executable suffix.
std::string tool_name(const char* program) {
    std::string name = program != nullptr ? program : "";
    // velk quotes a tool path that holds a blank.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    name = demo_file_part(name);
    std::string suffix = plat_exe_suffix();
    if (!suffix.empty() && name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.erase(name.size() - suffix.size());
    }
    return name;
}

}  // namespace

void demo_read_words(int argc, char** argv, demo_run* run) {
    run->tool = tool_name(argc > 0 ? argv[0] : nullptr);
    argfile_set_reporter(run->tool.c_str(), nullptr);
    argfile_set_filter(keep_f_options);
    int count = argc;
    char** words = argv;
    argfile_expand(&count, &words);
    for (int i = 1; i < count; ++i) run->words.push_back(words[i]);
    argfile_free_argv(count, words);
}

bool demo_has_word(const demo_run& run, const char* word) {
    for (const std::string& each : run.words) {
        if (each == word) return true;
    }
    return false;
}

bool demo_starts_with(const std::string& text, const char* start) {
    return text.compare(0, std::strlen(start), start) == 0;
}

std::string demo_paired_output(const demo_run& run) {
    for (std::size_t i = 0; i + 1 < run.words.size(); ++i) {
        if (run.words[i] == "-o") return run.words[i + 1];
    }
    return "";
}

int demo_need_glued_output(const demo_run& run, std::string* output) {
    for (const std::string& word : run.words) {
        if (word.size() > 2 && demo_starts_with(word, "-o")) {
            *output = word.substr(2);
            return STATUS_SUCCESS;
        }
    }
    return demo_fail(run, "no output file: no \"-o\" joined to a name among the words");
}

std::string demo_last_word(const demo_run& run) {
    return run.words.empty() ? "" : run.words.back();
}

std::vector<std::string> demo_chain_options(const demo_run& run) {
    std::vector<std::string> options;
    for (std::size_t i = 0; i + 1 < run.words.size(); ++i) {
        if (run.words[i] == "-o") {
            ++i;
        } else {
            options.push_back(run.words[i]);
        }
    }
    return options;
}

int demo_chain_files(const demo_run& run, std::string* output, std::string* input) {
    *output = demo_paired_output(run);
    std::size_t count = run.words.size();
    // The last word is the input unless it is the output that "-o" names.
    *input = count >= 2 && run.words[count - 2] == "-o" ? "" : demo_last_word(run);
    if (output->empty())
        return demo_fail(run, "no output file: no \"-o\" and name among the words");
    if (input->empty() || (*input)[0] == '-') return demo_fail(run, "no input file");
    return STATUS_SUCCESS;
}

int demo_fail(const demo_run& run, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", run.tool.c_str(), text.c_str());
    return STATUS_FAILED;
}
