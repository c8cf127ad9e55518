// How the stand-in takes its arguments: its name from the program path, the
// raw command file for the log, and the options that are not command files.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "tools/standin/standin.h"

namespace {

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The whole content of the file; false when it cannot be read.
bool read_whole_file(const std::string& name, std::string* text) {
    FILE* stream = plat_open_stream(name.c_str(), "rb");
    if (stream == nullptr) return false;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text->append(buffer, got);
    std::fclose(stream);
    return true;
}

}  // namespace

std::string standin_tool_name(const std::string& program) {
    std::string name = program;
    // The control program quotes a path that holds a blank.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    std::size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    std::string suffix = plat_exe_suffix();
    if (!suffix.empty() && ends_with(name, suffix)) name.erase(name.size() - suffix.size());
    return name;
}

int standin_protect_options(char** element, char** /*next*/) {
    const char* text = *element;
    return text != nullptr && std::strncmp(text, "-f", 2) == 0 && text[2] != '\0' ? 1 : 0;
}

void standin_read_cmdfile(standin_run* run) {
    for (std::size_t i = 0; i + 1 < run->args.size(); ++i) {
        if (run->args[i] != "-f") continue;
        // Standard input is left to the expansion, which reads it.
        if (run->args[i + 1] == "-") return;
        run->cmdfile_name = run->args[i + 1];
        run->has_cmdfile = read_whole_file(run->cmdfile_name, &run->cmdfile_text);
        return;
    }
}
