// Small helpers of the build tests: words received, the "+" echo, the tool
// paths as the control program writes them.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/expect_paths.h"
#include "tests/e2e/harness.h"

using words = std::vector<std::string>;

inline bool has_word(const words& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The path of a stand-in in the default tool directory, as the control
// program starts it.
inline std::string tool_path_word(const std::string& tool) {
    return e2e_tool_word(e2e_toolbin(), tool);
}

// The "-v" line of a command: "+", then each word, in double quotes when it
// holds a blank, a tab, a semicolon or a parenthesis.
inline std::string echo_line(const std::string& program, const words& list) {
    std::string line = "+";
    words all = {program};
    all.insert(all.end(), list.begin(), list.end());
    for (const std::string& word : all) {
        bool quote = word.find_first_of(" \t;()") != std::string::npos;
        line += quote ? " \"" + word + "\"" : " " + word;
    }
    return line + "\n";
}

// The control program with these arguments and environment changes.
inline e2e_result run_with_env(const e2e_sandbox& box, const words& args,
                               const std::vector<e2e_env_change>& env) {
    e2e_request request;
    request.args = args;
    request.env = env;
    return e2e_run(box, request);
}

// Starts a table case in a sandbox of its own.
inline bool fresh_sandbox(e2e_sandbox* box, const std::string& label) {
    e2e_sandbox_remove(box);
    return e2e_sandbox_make(box, label);
}

// The records of one tool, in order.
inline std::vector<e2e_record> records_of(const e2e_result& r, const std::string& tool) {
    std::vector<e2e_record> found;
    for (const e2e_record& record : r.records) {
        if (record.tool == tool) found.push_back(record);
    }
    return found;
}

// The word after the given one ("-o" -> the output), empty when none.
inline std::string word_after(const words& list, const std::string& word) {
    auto at = std::find(list.begin(), list.end(), word);
    return at != list.end() && at + 1 != list.end() ? *(at + 1) : "";
}
