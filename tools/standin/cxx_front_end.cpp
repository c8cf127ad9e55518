// The front end's instantiation files and its template information file.
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "tools/standin/standin_cxx.h"
#include "velk_tool_names.h"

namespace {

bool has_word(const standin_run& run, const char* word) {
    for (const std::string& each : run.words) {
        if (each == word) return true;
    }
    return false;
}

// The word after the option, empty when the option is not there.
std::string value_of(const standin_run& run, const char* option) {
    // Stops one short of the end, so an option that is the last word counts as having no value.
    // The first occurrence wins.
    for (std::size_t i = 0; i + 1 < run.words.size(); ++i) {
        if (run.words[i] == option) return run.words[i + 1];
    }
    return "";
}

// One "instantiate" line of a source.
struct instantiation {
    std::string name;
    bool relative;  // listed relative to the instantiation directory
};

// A source that cannot be opened gives an empty list, the same as one without such lines, so the
// caller does not see a read failure.
std::vector<instantiation> instantiated_names(const std::string& source) {
    std::vector<instantiation> names;
    FILE* stream = plat_open_stream(source.c_str(), "r");
    if (stream == nullptr) return names;
    static const std::string tag = "instantiate ";
    static const std::string relative_tag = "instantiate-relative ";
    char line[1024];
    while (std::fgets(line, sizeof line, stream) != nullptr) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The tag ends in a blank, so a line "instantiate-relative x" fails this test and goes
        // only to the next one.
        if (text.compare(0, tag.size(), tag) == 0)
            names.push_back({text.substr(tag.size()), false});
        if (text.compare(0, relative_tag.size(), relative_tag) == 0) {
            names.push_back({text.substr(relative_tag.size()), true});
        }
    }
    std::fclose(stream);
    return names;
}

std::string file_part(const std::string& name) {
    std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

// Returns false only when a file cannot be written. Runs without words, or with "-E" or "-M",
// succeed without writing anything.
bool standin_write_instantiations(const standin_run& run, const std::string& output) {
    if (run.words.empty() || has_word(run, "-E") || has_word(run, "-M")) return true;
    // The source is the last word.
    const std::string& source = run.words.back();
    std::string directory = value_of(run, "--instantiation_dir");

    std::string ti = "made by " VELK_TOOL_CXX " from " + source + "\n";
    for (const instantiation& each : instantiated_names(source)) {
        std::string file =
            (directory.empty() ? "" : directory + plat_dir_separator()) + each.name + ".ii";
        // Only the ".ic" file is written here; the ".ii" name is just recorded in the template
        // information text.
        std::string ic = standin_replace_extension(file, ".ic");
        std::string text = "instantiation " + each.name + " of " + source +
                           "\nend of instantiation " + each.name + "\n";
        if (!standin_write_slowly(run, ic, text)) {
            std::fprintf(stderr, VELK_TOOL_CXX ": cannot write %s\n", ic.c_str());
            return false;
        }
        // With the directory "inst" and the name "foo", a relative entry is listed as
        // "ifn:foo.ii", while a plain one keeps the directory in front. The ".ic" file goes into
        // "inst" either way.
        ti += "ifn:" + (each.relative ? each.name + ".ii" : file) + "\n";
    }
    // The source's directory is dropped, so the information file lands in the current directory,
    // not beside the source.
    std::string ti_name = standin_replace_extension(file_part(source), ".ti");
    // An information file that is already there is kept as it stands, though the instantiation
    // files above have been written anew by then.
    if (plat_file_status(ti_name.c_str()) != PLAT_MISSING) return true;
    if (standin_write_file(ti_name, ti)) return true;
    std::fprintf(stderr, VELK_TOOL_CXX ": cannot write %s (output %s)\n", ti_name.c_str(),
                 output.c_str());
    return false;
}
