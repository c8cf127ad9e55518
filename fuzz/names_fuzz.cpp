// Fuzz target for the building of file names: path_join, full_path,
// program_dir, derive_name, join_dir and temp_name, with odd bases,
// extensions, prefixes, suffixes and directories.
//
// Input: up to seven lines: a base directory, a name, an extension, a
// prefix, a suffix, a directory and a fallback program name. A missing
// extension or directory stands for none.
//
// Besides not crashing, each result is checked against what it must be
// made of: the root prefix it keeps, the separators it turns, the parts it
// joins, its length; a name path_join made is its own normal form; full_path
// is path_join of the first current directory; a temporary name is
// directory, separator, prefix, eight characters of stem in all, suffix, and
// names nothing that exists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/names.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "support/path.h"

namespace {

constexpr std::size_t STEM_LENGTH = 8;

// The separator of the names the program forms, and the other one, which
// may only appear where the caller wrote it.
#ifdef _WIN32
constexpr char SEPARATOR = '\\';
constexpr char OTHER_SEPARATOR = '/';
#else
constexpr char SEPARATOR = '/';
constexpr char OTHER_SEPARATOR = '\\';
#endif

// temp_name remembers every name of the run and checks each new one against
// all of them: fine for the few names a build makes, quadratic for a fuzzer
// that asks millions of times. So only the first calls of a process ask it,
// each with a suffix of its own, so that no earlier name can stand in the way.
constexpr long TEMP_NAME_CALLS = 20000;
long temp_name_calls = 0;
std::string previous_temp_name;

std::string first_current_dir;

// Takes a malloc'ed text; aborts on null, which only a lack of memory may give.
std::string take(char* text, const char* operation) {
    FUZZ_CHECK(text != nullptr, "%s gave no name", operation);
    std::string result = text;
    std::free(text);
    return result;
}

std::string take(dstring* ds, const char* operation) {
    FUZZ_CHECK(ds != nullptr, "%s gave no name", operation);
    std::string result = dstring_text(ds);
    dstring_free(ds);
    return result;
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The root prefix: a drive ("X:"); a server, two backslashes and what follows
// up to the next backslash (just the two when none follows); or nothing.
std::string root_of(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        std::size_t next = path.find('\\', 2);
        return path.substr(0, next != std::string::npos ? next : 2);
    }
    return "";
}

std::string with_separators(std::string text) {
    for (char& c : text) {
        if (c == '/' || c == '\\') c = SEPARATOR;
    }
    return text;
}

void check_path_join(const std::string& base, const std::string& name) {
    std::string joined = take(path_join(base.c_str(), name.c_str()), "path_join");
    FUZZ_CHECK(joined.size() <= base.size() + 1 + name.size(), "path_join grew \"%s\" + \"%s\"",
               base.c_str(), name.c_str());
    std::string root = !root_of(name).empty() ? root_of(name) : root_of(base);
    FUZZ_CHECK(starts_with(joined, root), "path_join lost the root of \"%s\" + \"%s\"",
               base.c_str(), name.c_str());
    FUZZ_CHECK(joined.find(OTHER_SEPARATOR, root.size()) == std::string::npos,
               "path_join left a '%c' in \"%s\"", OTHER_SEPARATOR, joined.c_str());

    // Dropping a leading "./" or turning a backslash may make the rest look
    // like a root of its own (".:x", two backslashes), which a second join
    // then takes as one; names that are not valid on Windows anyway.
    std::string normal = take(path_join("", name.c_str()), "path_join");
    if (root_of(normal) == root_of(name)) {
        std::string again = take(path_join("", normal.c_str()), "path_join");
        FUZZ_CHECK(again == normal, "\"%s\" normalises to \"%s\", that to \"%s\"", name.c_str(),
                   normal.c_str(), again.c_str());
    }

    std::string absolute = take(full_path(name.c_str()), "full_path");
    std::string expected = take(path_join(first_current_dir.c_str(), name.c_str()), "path_join");
    FUZZ_CHECK(absolute == expected, "full_path of \"%s\" is \"%s\"", name.c_str(),
               absolute.c_str());
}

void check_program_dir(const std::string& name, const std::string& fallback,
                       const std::string& relative) {
    const char* kept = program_dir(name.c_str(), fallback.c_str(), nullptr);
    FUZZ_CHECK(kept != nullptr, "program_dir gave no directory");
    std::string directory = kept;
    const std::string& program = name.empty() ? fallback : name;
    std::size_t last_separator = program.find_last_of("\\/:");
    if (last_separator != std::string::npos) {
        FUZZ_CHECK(directory == with_separators(program.substr(0, last_separator + 1)),
                   "program_dir of \"%s\" is \"%s\"", program.c_str(), directory.c_str());
    }
    FUZZ_CHECK(directory.find(OTHER_SEPARATOR) == std::string::npos,
               "program_dir left a '%c' in \"%s\"", OTHER_SEPARATOR, directory.c_str());
    // Without a name the kept directory serves again.
    std::string joined = take(program_dir(nullptr, nullptr, relative.c_str()), "program_dir");
    std::string expected = take(path_join(directory.c_str(), relative.c_str()), "path_join");
    FUZZ_CHECK(joined == expected, "program_dir joined \"%s\" as \"%s\"", relative.c_str(),
               joined.c_str());
}

void check_derive_name(const std::string& name, const char* extension, int drop_directory) {
    std::string derived = take(derive_name(name.c_str(), extension, drop_directory), "derive_name");
    std::string rest = name;
    std::size_t separator = name.find_last_of("\\/:");
    if (drop_directory && separator != std::string::npos) rest = name.substr(separator + 1);
    std::string stem = rest.substr(0, rest.rfind('.'));
    FUZZ_CHECK(derived == stem + (extension != nullptr ? extension : ""),
               "derive_name of \"%s\" is \"%s\"", name.c_str(), derived.c_str());
}

void check_temp_name(const char* directory, const std::string& prefix, const std::string& suffix) {
    if (temp_name_calls >= TEMP_NAME_CALLS) return;
    std::string own_suffix = suffix + "~" + std::to_string(temp_name_calls++);
    char* made = temp_name(directory, prefix.c_str(), own_suffix.c_str());
    if (prefix.size() >= STEM_LENGTH) {
        FUZZ_CHECK(made == nullptr, "temp_name took the prefix \"%s\"", prefix.c_str());
        return;
    }
    std::string name = take(made, "temp_name");
    std::string start = directory != nullptr ? directory : "";
    if (path_needs_separator(start.c_str(), start.size())) start += SEPARATOR;
    start += prefix;
    FUZZ_CHECK(name.size() == start.size() + (STEM_LENGTH - prefix.size()) + own_suffix.size() &&
                   starts_with(name, start) && ends_with(name, own_suffix),
               "temp_name made \"%s\"", name.c_str());
    std::string stamp = name.substr(start.size(), STEM_LENGTH - prefix.size());
    FUZZ_CHECK(stamp.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == std::string::npos,
               "temp_name stamped \"%s\"", stamp.c_str());
    FUZZ_CHECK(plat_entry_status(name.c_str()) == PLAT_MISSING, "temp_name \"%s\" exists",
               name.c_str());
    FUZZ_CHECK(name != previous_temp_name, "temp_name gave \"%s\" twice", name.c_str());
    previous_temp_name = name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char current[4096];
    if (plat_current_dir(current, sizeof current) != 0) fuzz_fail("no current directory");
    first_current_dir = current;
    // A program search along PATH finds nothing and looks at nothing real.
    plat_setenv("PATH", (fuzz_scratch_dir() + "/bin").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> fields = fuzz_split(data, size, '\n', 7);
    bool has_extension = fields.size() > 2;
    bool has_directory = fields.size() > 5;
    fields.resize(7);
    // Texts stop at a NUL byte, as the engine's names do.
    for (std::string& field : fields) field.resize(std::strlen(field.c_str()));
    const std::string& base = fields[0];
    const std::string& name = fields[1];
    const char* extension = has_extension ? fields[2].c_str() : nullptr;
    const char* directory = has_directory ? fields[5].c_str() : nullptr;

    check_path_join(base, name);
    check_program_dir(name, fields[6], base);
    check_derive_name(name, extension, 0);
    check_derive_name(name, extension, 1);
    std::string joined = take(join_dir(fields[5].c_str(), name.c_str()), "join_dir");
    FUZZ_CHECK(joined == fields[5] + SEPARATOR + name, "join_dir made \"%s\"", joined.c_str());
    check_temp_name(directory, fields[3], fields[4]);
    return 0;
}
