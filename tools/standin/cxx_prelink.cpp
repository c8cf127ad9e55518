// The pre-linker's object list.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/standin/standin_cxx.h"
#include "velk_tool_names.h"

namespace {

// The word must be longer than the extension, so a bare ".o" is no object. The comparison is
// case-sensitive.
bool is_object(const std::string& word) {
    for (const char* extension : {".obj", ".o"}) {
        std::string end = extension;
        if (word.size() > end.size() &&
            word.compare(word.size() - end.size(), end.size(), end) == 0) {
            return true;
        }
    }
    return false;
}

// "x/foo.ii" gives "foo". A name without a dot comes back whole, because substr takes npos as "to
// the end".
std::string base_name(const std::string& name) {
    std::size_t cut = name.find_last_of("\\/:");
    std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
    return file.substr(0, file.rfind('.'));
}

// The length test keeps a single quote character from counting as both the opening and the closing
// one.
std::string unquoted(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// The instantiation objects that the object's template information file
// (beside the object) names and that do not exist, one a line.
std::string missing_instantiations(const std::string& object) {
    FILE* stream = plat_open_stream(standin_replace_extension(object, ".ti").c_str(), "r");
    // An object without an information file has nothing to check, which is not an error.
    if (stream == nullptr) return "";
    std::string directory;
    std::vector<std::string> names;
    char line[4096];
    while (std::fgets(line, sizeof line, stream) != nullptr) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The first "idn:" line with a non-empty value sets the directory. Names are only
        // collected here and joined to it after the loop, so the order of "idn:" and "ifn:" lines
        // does not matter.
        if (text.compare(0, 4, "idn:") == 0 && directory.empty())
            directory = unquoted(text.substr(4));
        if (text.compare(0, 4, "ifn:") == 0) names.push_back(text.substr(4));
    }
    std::fclose(stream);
    std::string missing;
    if (directory.empty()) return missing;
    for (const std::string& name : names) {
        // The directory "inst" and the entry "x/foo.ii" lead to foo.obj in "inst": the entry's own
        // directory and extension are dropped.
        std::string instance = directory + plat_dir_separator() + base_name(name) + ".obj";
        if (plat_file_status(instance.c_str()) != PLAT_REGULAR) missing += instance + "\n";
    }
    return missing;
}

bool has_word(const standin_run& run, const char* word) {
    for (const std::string& each : run.words) {
        if (each == word) return true;
    }
    return false;
}

}  // namespace

// The check for missing instantiation objects comes first, so when it fails the list file is not
// touched. It runs only when the variable is set, even to nothing, and "-O" is among the words.
bool standin_write_object_list(const standin_run& run, const std::string& output) {
    if (plat_getenv("VELK_STANDIN_INSTOBJ") != nullptr && has_word(run, "-O")) {
        std::string missing;
        for (const std::string& word : run.words) {
            if (!word.empty() && word[0] != '-' && is_object(word)) {
                // Gathered over all objects before failing, so one message names everything that
                // is missing.
                missing += missing_instantiations(word);
            }
        }
        if (!missing.empty()) {
            std::fprintf(stderr, VELK_TOOL_PRELINK ": missing instantiation objects:\n%s",
                         missing.c_str());
            return false;
        }
    }
    if (output.empty()) return true;
    std::string list;
    if (const char* given = plat_getenv("VELK_STANDIN_OLF")) {
        // "a.obj,b.obj" becomes two lines, the second without a line end, whereas the list made
        // from the words ends every line. A variable set to nothing gives an empty list and the
        // words are not used.
        for (const char* c = given; *c != '\0'; ++c) list += *c == ',' ? '\n' : *c;
    } else {
        for (const std::string& word : run.words) {
            if (!word.empty() && word[0] != '-' && is_object(word)) list += word + "\n";
        }
    }
    if (standin_write_file(output, list)) return true;
    std::fprintf(stderr, VELK_TOOL_PRELINK ": cannot write %s\n", output.c_str());
    return false;
}
