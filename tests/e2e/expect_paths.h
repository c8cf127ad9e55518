// How the control program writes paths into the words it gives the tools,
// so that tests state their expectations the same way on every platform.
//
// Inside the program names are in the Windows form: a path it builds with
// path_join (the tool path from VELKBIN, absolute names) has a backslash
// between all its parts, also where the platform's own form has slashes; a
// temporary name is the directory exactly as TMPDIR gives it, a backslash
// unless it ends in a separator already, and the file name.
#pragma once

#include <cctype>
#include <string>

#include "platform/platform.h"

// The executable suffix of the programs in a tool directory.
inline std::string e2e_exe_suffix() {
    return plat_exe_suffix();
}

// A path in the platform's form as the control program writes it after
// joining: every slash a backslash.
inline std::string e2e_joined_path(const std::string& native) {
    std::string path = native;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// The path of a tool in a tool directory (in the platform's form), as the
// control program starts it: no executable suffix, the platform's program
// search adds it.
inline std::string e2e_tool_word(const std::string& tool_dir, const std::string& tool) {
    return e2e_joined_path(tool_dir + "/" + tool);
}

// The name of a file in a directory given by TMPDIR, as the control program
// builds it.
inline std::string e2e_in_dir(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    char last = dir.back();
    bool has_separator = last == '\\' || last == '/' || last == ':';
    return dir + (has_separator ? "" : "\\") + name;
}

// Whether the word is a temporary name in the directory (as given by TMPDIR;
// empty: the current directory) with the extension: "cc", six letters or
// digits of stamp, the extension.
inline bool e2e_is_temp_name(const std::string& word, const std::string& dir,
                             const std::string& extension) {
    std::string prefix = e2e_in_dir(dir, "cc");
    const std::size_t stamp = 6;
    if (word.size() != prefix.size() + stamp + extension.size()) return false;
    if (word.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + stamp; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(word[i]))) return false;
    }
    return word.compare(prefix.size() + stamp, extension.size(), extension) == 0;
}
