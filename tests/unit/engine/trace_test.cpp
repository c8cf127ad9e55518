// The trace file of -trace: its events as trace viewers read them, a file
// that gathers the builds that name it and is a whole array after each
// step, and a file of any other content started afresh.
#include "engine/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "flow_capture.h"
#include "flow_fixture.h"
#include "platform/platform.h"
#include "support/path.h"

namespace {

class TraceFile : public FlowEngine {
   protected:
    // The base fixture is set up first and torn down last, so this class's directory lives inside
    // its lifetime. Only a path is put in name: no file exists there until a test makes one.
    void SetUp() override {
        FlowEngine::SetUp();
        dir = test_scratch_dir();
        name = dir + "/build.json";
    }
    void TearDown() override {
        // Ends the trace before its directory goes, also when a failed ASSERT left the test early.
        // After a test that closed the trace itself this is a second call, which has to do
        // nothing.
        trace_close();
        remove_tree(dir.c_str());
        FlowEngine::TearDown();
    }

    // The file as a program reading it as text sees it.
    static std::string read(const std::string& file) {
        // Text mode turns Windows line ends into "\n", so one expected text serves all platforms.
        // A file that cannot be opened reads as empty text.
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The file with the start times, which depend on the clock, and this
    // process's number masked.
    static std::string masked(const std::string& text) {
        // The key in front and the comma behind pin the whole number: 12 does not match inside
        // 123. An event with another process's number stays unmasked and fails the comparison.
        std::string pid = "\"pid\":" + std::to_string(plat_process_id()) + ",";
        std::string without_pid = std::regex_replace(text, std::regex(pid), "\"pid\":P,");
        return std::regex_replace(without_pid, std::regex("\"ts\":[0-9]+"), "\"ts\":T");
    }

    std::string dir;
    std::string name;
};

TEST_F(TraceFile, every_run_is_a_complete_event_of_its_lane) {
    trace_set_file(name.c_str());
    trace_set_file((dir + "/second.json").c_str());  // the first one counts
    trace_open();
    long long now = plat_monotonic_us();
    // Times are offsets from one clock reading, which makes the durations exact: 2500 - 10 gives
    // 2490. The runs cover two lanes that overlap in time, a lane used again, an input that
    // differs from its source, and a run with neither.
    const trace_run runs[] = {
        {"balk", "src/a.c", "src/a.c", now + 10, now + 2500, 0, 1},
        {"balk", "b.c", "b.c", now + 20, now + 1020, 1, 2},
        {"tursk", "src/a.c", "cc123.src", now + 2600, now + 2700, 0, 1},
        {"jorsk", nullptr, nullptr, now + 3000, now + 4000, 255, 1},
    };
    for (const trace_run& run : runs) trace_tool_run(&run);
    trace_close();

    // A lane's two naming events come just before its first run, so the third and fourth runs add
    // none for lane 1. A null name becomes a bare null without quotes, and the last event has no
    // comma after it.
    const std::string expected =
        "[\n"
        "{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":P,\"args\":{\"name\":\"velk\"}},\n"
        "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":P,\"tid\":1,\"args\":{\"name\":\"lane "
        "1\"}},\n"
        "{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":P,\"tid\":1,\"args\":{\"sort_index\":"
        "1}},\n"
        "{\"name\":\"balk\",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":T,\"dur\":2490,\"pid\":P,\"tid\":"
        "1,"
        "\"args\":{\"tool\":\"balk\",\"source\":\"src/a.c\",\"input\":\"src/a.c\",\"status\":0,"
        "\"lane\":1}},\n"
        "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":P,\"tid\":2,\"args\":{\"name\":\"lane "
        "2\"}},\n"
        "{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":P,\"tid\":2,\"args\":{\"sort_index\":"
        "2}},\n"
        "{\"name\":\"balk\",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":T,\"dur\":1000,\"pid\":P,\"tid\":"
        "2,"
        "\"args\":{\"tool\":\"balk\",\"source\":\"b.c\",\"input\":\"b.c\",\"status\":1,\"lane\":2}}"
        ",\n"
        "{\"name\":\"tursk\",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":T,\"dur\":100,\"pid\":P,\"tid\":"
        "1,"
        "\"args\":{\"tool\":\"tursk\",\"source\":\"src/a.c\",\"input\":\"cc123.src\",\"status\":0,"
        "\"lane\":1}},\n"
        "{\"name\":\"jorsk\",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":T,\"dur\":1000,\"pid\":P,\"tid\":"
        "1,"
        "\"args\":{\"tool\":\"jorsk\",\"source\":null,\"input\":null,\"status\":255,\"lane\":1}}\n"
        "]\n";
    std::string text = read(name);
    EXPECT_EQ(masked(text), expected);
    EXPECT_FALSE(std::filesystem::exists(dir + "/second.json"));

    // The start times are the clock's, which other builds share.
    std::smatch first;
    // Masking hid the start times, so one is checked here. The process and lane events carry no
    // "ts", which makes the first match the first run's. Without a match std::stoll would get an
    // empty text and throw, hence the ASSERT.
    ASSERT_TRUE(std::regex_search(text, first, std::regex("\"ts\":([0-9]+)")));
    EXPECT_EQ(std::stoll(first[1]), now + 10);
}

TEST_F(TraceFile, names_are_json_strings_whatever_they_hold) {
    trace_set_file(name.c_str());
    trace_open();
    struct name_case {
        const char* source;
        const char* json;
    };
    const name_case cases[] = {
        {"dir\\a \"b\".c", "\"dir\\\\a \\\"b\\\".c\""},
        {"tab\there\nline", "\"tab\\u0009here\\u000aline\""},
        {"caf\xc3\xa9.c", "\"caf\xc3\xa9.c\""},               // UTF-8 stays as it is
        {"caf\xe9.c", "\"caf\\u00e9.c\""},                    // a code page's byte
        {"s\xed\xa0\x80.c", "\"s\\u00ed\\u00a0\\u0080.c\""},  // no surrogates
        {"cut\xc3", "\"cut\\u00c3\""},
    };
    long long now = plat_monotonic_us();
    for (const name_case& each : cases) {
        trace_run run = {"balk", each.source, nullptr, now, now + 1, 0, 1};
        trace_tool_run(&run);
    }
    trace_close();
    std::string text = read(name);
    for (const name_case& each : cases) {
        // The key before the name and the closing quote within json make this a match of the whole
        // value, not of a part.
        EXPECT_NE(text.find(std::string("\"source\":") + each.json), std::string::npos)
            << each.json;
    }
}

// One build's steps on a file it shares, as two builds in a row make them.
void traced_build(const std::string& file, const char* tool) {
    // The name is set again for each build. After trace_close another name can take effect, which
    // the link steps below rely on: they follow builds traced into a different file.
    trace_set_file(file.c_str());
    trace_open();
    long long now = plat_monotonic_us();
    trace_run run = {tool, "a.c", "a.c", now, now + 5, 0, 1};
    trace_tool_run(&run);
    trace_close();
}

TEST_F(TraceFile, gathers_the_builds_that_name_it_and_starts_anything_else_afresh) {
    const std::string process =
        "{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":P,\"args\":{\"name\":\"velk\"}}";
    const std::string lane =
        "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":P,\"tid\":1,\"args\":{\"name\":\"lane "
        "1\"}},\n"
        "{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":P,\"tid\":1,\"args\":{\"sort_index\":"
        "1}}";
    auto run_of = [](const char* tool) {
        return std::string("{\"name\":\"") + tool +
               "\",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":T,\"dur\":5,\"pid\":P,\"tid\":1,"
               "\"args\":{\"tool\":\"" +
               tool + "\",\"source\":\"a.c\",\"input\":\"a.c\",\"status\":0,\"lane\":1}}";
    };
    // Each build writes its own process and lane events, even when the file already holds the same
    // ones from the build before.
    const std::string first_build = process + ",\n" + lane + ",\n" + run_of("balk");
    const std::string second_build = process + ",\n" + lane + ",\n" + run_of("tursk");
    // The flag tells a missing file from an empty one, as both have empty content.
    struct before_case {
        const char* what;
        std::string content;
        bool exists;
    };
    // The 2000 characters outlast both builds' events, so a file overwritten without being
    // truncated would show a tail of x. The last two cases hold real events that must still be
    // dropped: one lacks the closing bracket, the other has "\r\n" line ends.
    const before_case befores[] = {
        {"no file", "", false},
        {"an empty file", "", true},
        {"another file, longer than a trace", std::string(2000, 'x') + "\n", true},
        {"a trace cut short", "[\n" + process + ",\n" + lane, true},
        {"a trace in Windows line ends", "[\r\n" + process + "\r\n]\r\n", true},
    };
    for (const before_case& before : befores) {
        SCOPED_TRACE(before.what);
        std::filesystem::remove(name);
        // Binary mode keeps the line ends as written here. The temporary stream closes at the end
        // of the statement, so the content is in the file before the trace opens it.
        if (before.exists) std::ofstream(name, std::ios::binary) << before.content;
        // The first step already leaves a whole array.
        trace_set_file(name.c_str());
        trace_open();
        // Read while the trace is still open: the closing bracket must be in the file already, not
        // wait for trace_close. No lane events are expected, since no tool has run.
        EXPECT_EQ(masked(read(name)), "[\n" + process + "\n]\n");
        trace_close();
        // The steps above replaced the content, so the case is laid out again for the two full
        // builds.
        std::filesystem::remove(name);
        if (before.exists) std::ofstream(name, std::ios::binary) << before.content;

        traced_build(name, "balk");
        EXPECT_EQ(masked(read(name)), "[\n" + first_build + "\n]\n");
        traced_build(name, "tursk");
        EXPECT_EQ(masked(read(name)), "[\n" + first_build + ",\n" + second_build + "\n]\n");
    }

#ifndef _WIN32
    // A link is followed: what it leads to is written, and the link stays.
    std::string target = dir + "/elsewhere.json";
    std::string link = dir + "/link.json";
    // The target does not exist yet, so the first build has to create it through the link.
    std::filesystem::create_symlink(target, link);
    traced_build(link, "balk");
    traced_build(link, "tursk");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(masked(read(target)), "[\n" + first_build + ",\n" + second_build + "\n]\n");
#endif
}

TEST_F(TraceFile, a_name_that_cannot_be_created_ends_the_run_before_any_tool) {
    std::string taken = dir + "/taken";
    // A directory of that name makes opening it for writing fail.
    ASSERT_EQ(test_dir(taken), 0);
    captured_run run = run_captured([&] {
        trace_set_file(taken.c_str());
        trace_open();
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velk: E 009: cannot open file for writing: " + taken + "\n");
    // The failed attempt must leave the directory in place.
    EXPECT_EQ(plat_file_status(taken.c_str()), PLAT_DIRECTORY);
}

TEST_F(TraceFile, without_trace_nothing_is_written) {
    // No trace_set_file call comes before, so opening, recording and closing must each do nothing.
    trace_open();
    trace_run run = {"balk", "a.c", "a.c", 0, 1, 0, 1};
    trace_tool_run(&run);
    trace_close();
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
