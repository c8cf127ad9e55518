// Small helpers of the build tests: words received, the "+" echo, the tool
// paths as the control program writes them.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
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

// The "-v" line of a command of words without quotes and backslashes: "+",
// then each word, where it holds a blank, a tab, a semicolon or a
// parenthesis in single quotes on POSIX, in double quotes on Windows.
inline std::string echo_line(const std::string& program, const words& list) {
    std::string line = "+";
    words all = {program};
    all.insert(all.end(), list.begin(), list.end());
    const std::string quote = plat_posix_shell() ? "'" : "\"";
    for (const std::string& word : all) {
        bool quoted = word.find_first_of(" \t;()") != std::string::npos;
        line += quoted ? " " + quote + word + quote : " " + word;
    }
    return line + "\n";
}

// The "+" lines of a run's output, without the "+ ".
inline words echoed_commands(const std::string& out) {
    words commands;
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        if (out.compare(start, 2, "+ ") == 0)
            commands.push_back(out.substr(start + 2, end - start - 2));
    }
    return commands;
}

// Runs each "+" line of a build's output by /bin/sh in the sandbox, as a
// user pastes it: each starts the tool of that run, from the same directory,
// with the same words.
inline void expect_echo_replays(const e2e_sandbox& box, const e2e_result& built) {
    const words commands = echoed_commands(built.out);
    ASSERT_EQ(commands.size(), built.records.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i]);
        e2e_request request;
        request.program = "/bin/sh";
        request.args = {"-c", commands[i]};
        e2e_result step = e2e_run(box, request);
        ASSERT_EQ(step.exit_code, 0) << step.err;
        ASSERT_EQ(step.records.size(), 1u);
        EXPECT_EQ(step.records[0].tool, built.records[i].tool);
        EXPECT_EQ(step.records[0].program, built.records[i].program);
        EXPECT_EQ(step.records[0].words, built.records[i].words);
        EXPECT_EQ(step.records[0].cwd, built.records[i].cwd);
    }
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
