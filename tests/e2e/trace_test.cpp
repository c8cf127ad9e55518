// -trace <file>: the build timeline. Every tool run is one complete event
// of its lane, with and without -j; the file is complete however the build
// ends; the option changes nothing else a build does, and takes no command
// line from another option.
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using TraceBuilds = E2eFixture;

struct traced_run {
    std::string tool;
    std::string source;  // "null" when it has none
    long long ts;
    long long dur;
    int status;
    int lane;
    long pid;
};

// The builds in a trace file (their "pid"s, in the order their names were
// written) and their runs, in the order written. The file must be a whole
// array, one event a line: the builds' names, their lanes' names and
// orders, their runs.
struct trace_contents {
    std::vector<long> builds;
    std::vector<traced_run> runs;
};

trace_contents read_builds(const e2e_sandbox& box, const std::string& name) {
    std::string text = e2e_read_text(box, name);
    EXPECT_EQ(text.rfind("[\n", 0), 0u) << text;
    EXPECT_TRUE(text.size() >= 3 && text.compare(text.size() - 3, 3, "\n]\n") == 0) << text;
    static const std::regex event(
        "\\{\"name\":\"([a-z]+)\",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":([0-9]+),\"dur\":([0-9]+),"
        "\"pid\":([0-9]+),\"tid\":([0-9]+),\"args\":\\{\"tool\":\"\\1\",\"source\":(null|\"[^\"]*"
        "\"),"
        "\"input\":(null|\"[^\"]*\"),\"status\":(-?[0-9]+),\"lane\":\\5\\}\\}");
    static const std::regex build("\\{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":([0-9]+),");
    trace_contents contents;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), build);
         it != std::sregex_iterator(); ++it) {
        contents.builds.push_back(std::stol((*it)[1]));
    }
    for (auto it = std::sregex_iterator(text.begin(), text.end(), event);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        contents.runs.push_back({m[1], m[6], std::stoll(m[2]), std::stoll(m[3]), std::stoi(m[8]),
                                 std::stoi(m[5]), std::stol(m[4])});
    }
    // Every line between the brackets is one event, followed by a comma
    // unless it is the last.
    std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    std::size_t lanes = 0;
    for (std::size_t at = text.find("\"thread_name\""); at != std::string::npos;
         at = text.find("\"thread_name\"", at + 1)) {
        ++lanes;
    }
    EXPECT_EQ(lines, 2 + contents.builds.size() + contents.runs.size() + 2 * lanes) << text;
    std::istringstream stream(text);
    std::vector<std::string> events;
    for (std::string line; std::getline(stream, line);) events.push_back(line);
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        bool last = i + 2 == events.size();
        const std::string& line = events[i];
        EXPECT_TRUE(
            line.size() > 2 && line[0] == '{' &&
            line.compare(line.size() - (last ? 1 : 2), std::string::npos, last ? "}" : "},") == 0)
            << "line " << i << ": " << line;
    }
    return contents;
}

// The runs of a trace file that one build wrote.
std::vector<traced_run> read_trace(const e2e_sandbox& box, const std::string& name) {
    trace_contents contents = read_builds(box, name);
    EXPECT_EQ(contents.builds.size(), 1u);
    return contents.runs;
}

// Within a lane one tool runs at a time.
void expect_lanes_one_at_a_time(std::vector<traced_run> runs) {
    std::sort(runs.begin(), runs.end(), [](const traced_run& a, const traced_run& b) {
        return a.lane != b.lane ? a.lane < b.lane : a.ts < b.ts;
    });
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].lane != runs[i - 1].lane) continue;
        EXPECT_GE(runs[i].ts, runs[i - 1].ts + runs[i - 1].dur)
            << "lane " << runs[i].lane << ": " << runs[i - 1].tool << " then " << runs[i].tool;
    }
}

const words four_sources = {"a.c", "b.c", "c.c", "d.c"};

void write_sources(const e2e_sandbox& box) {
    for (const std::string& source : four_sources) e2e_write_file(box, source, "int x;\n");
}

words with(words first, const words& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST_F(TraceBuilds, EveryToolRunIsAnEventOfItsLane) {
    write_sources(box);
    const std::vector<e2e_env_change> env = {e2e_set("VELK_STANDIN_SLEEP", "balk=80"),
                                             e2e_set("VELK_STANDIN_FAIL", "tursk:c.obj=1")};
    for (const words& jobs : {words{}, words{"-j1"}, words{"-j4"}}) {
        std::string label = jobs.empty() ? "sequential" : jobs[0];
        // A build of its own in the file.
        plat_delete_file(e2e_work_path(box, "t.json").c_str());
        e2e_result result =
            run_with_env(box, with(with(jobs, {"-trace", "t.json"}), four_sources), env);
        EXPECT_EQ(result.exit_code, 1) << label;
        std::vector<traced_run> runs = read_trace(box, "t.json");
        ASSERT_EQ(runs.size(), result.records.size()) << label;

        // The same runs as the stand-ins saw, with their statuses.
        words traced, recorded = e2e_tool_sequence(result);
        std::map<std::string, int> failed;
        int most_lane = 0;
        for (const traced_run& run : runs) {
            traced.push_back(run.tool);
            if (run.status != 0) failed[run.tool + " " + run.source] = run.status;
            most_lane = std::max(most_lane, run.lane);
            EXPECT_GE(run.lane, 1) << label;
        }
        std::vector<std::string> sorted_traced = traced, sorted_recorded = recorded;
        std::sort(sorted_traced.begin(), sorted_traced.end());
        std::sort(sorted_recorded.begin(), sorted_recorded.end());
        EXPECT_EQ(sorted_traced, sorted_recorded) << label;
        EXPECT_EQ(failed, (std::map<std::string, int>{{"tursk \"c.c\"", 1}})) << label;
        expect_lanes_one_at_a_time(runs);
        if (jobs.empty() || jobs[0] == "-j1") {
            // One lane, the runs in the order they ran.
            EXPECT_EQ(most_lane, 1) << label;
            EXPECT_EQ(traced, recorded) << label;
        } else {
            EXPECT_LE(most_lane, 4);
            EXPECT_GE(most_lane, 2) << "nothing ran side by side";
        }
    }
}

TEST_F(TraceBuilds, TheTraceIsCompleteHoweverTheBuildEnds) {
    write_sources(box);
    struct ending {
        const char* what;
        std::vector<e2e_env_change> env;
        std::string interrupt_after;
        int exit_code;
        std::string last_status;  // of the run that ended the build
    };
    const std::vector<ending> endings = {
        {"a tool that cannot run", {e2e_set("VELK_STANDIN_FAIL", "balk:b.c=255")}, "", 2, "255"},
        {"a tool interrupted", {e2e_set("VELK_STANDIN_FAIL", "balk:b.c=3")}, "", 3, "3"},
        {"an interrupt", {e2e_set("VELK_STANDIN_SLEEP", "tursk=20000")}, "tursk", 3, "3"},
    };
    for (const words& jobs : {words{"-j1"}, words{"-j3"}}) {
        for (const ending& each : endings) {
            e2e_request request;
            plat_delete_file(e2e_work_path(box, "t.json").c_str());
            request.args = with(with(jobs, {"-trace", "t.json"}), four_sources);
            request.env = each.env;
            request.interrupt_after = each.interrupt_after;
            e2e_result result = e2e_run(box, request);
            std::string label = jobs[0] + ", " + each.what;
            EXPECT_EQ(result.exit_code, each.exit_code) << label << "\n" << result.err;
            std::vector<traced_run> runs = read_trace(box, "t.json");
            ASSERT_FALSE(runs.empty()) << label;
            bool seen = false;
            for (const traced_run& run : runs)
                seen = seen || std::to_string(run.status) == each.last_status;
            EXPECT_TRUE(seen) << label << ": no run with status " << each.last_status;
        }
    }
}

// make -j with VELKOPT=-trace build.json: builds at once share the name.
// None fails over it, and the file holds every build as a process of its
// own, with all its runs, a whole array.
TEST_F(TraceBuilds, BuildsAtOnceShareOneTrace) {
    constexpr int BUILDS = 32;
    std::vector<e2e_running*> running;
    for (int i = 0; i < BUILDS; ++i) {
        std::string source = "s" + std::to_string(i) + ".c";
        e2e_write_file(box, source, "int x;\n");
        e2e_request request;
        request.args = {"-c", "-trace", "t.json", source};
        request.log_file = box.root + "/log-" + std::to_string(i);
        // The builds' tools overlap, so that their steps on the file do.
        request.env = {e2e_set("VELK_STANDIN_SLEEP", "*=30")};
        running.push_back(e2e_start(box, request));
        ASSERT_NE(running.back(), nullptr);
    }
    std::size_t tool_runs = 0;
    for (e2e_running* run : running) {
        e2e_result result = e2e_finish(run);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.err, "");
        tool_runs += result.records.size();
    }
    trace_contents contents = read_builds(box, "t.json");
    std::set<long> builds(contents.builds.begin(), contents.builds.end());
    EXPECT_EQ(builds.size(), static_cast<std::size_t>(BUILDS));
    EXPECT_EQ(contents.builds.size(), static_cast<std::size_t>(BUILDS));
    EXPECT_EQ(contents.runs.size(), tool_runs);
    EXPECT_EQ(tool_runs, 2u * BUILDS);
    std::map<long, std::vector<traced_run>> by_build;
    for (const traced_run& run : contents.runs) {
        EXPECT_EQ(builds.count(run.pid), 1u) << run.pid;
        by_build[run.pid].push_back(run);
    }
    for (const auto& [pid, runs] : by_build) {
        // Each build's C compiler, then its assembler, in its one lane.
        ASSERT_EQ(runs.size(), 2u) << pid;
        EXPECT_EQ(runs[0].tool + " " + runs[1].tool, "balk tursk") << pid;
        EXPECT_EQ(runs[0].source, runs[1].source) << pid;
        expect_lanes_one_at_a_time(runs);
    }
}

// The option adds a file and changes nothing else: the same output, status,
// tool words and files (the trace apart) as the build without it.
TEST_F(TraceBuilds, ChangesNothingElseABuildDoes) {
    write_sources(box);
    e2e_result plain = e2e_velk(box, with({"-v", "-j2"}, four_sources));
    words plain_files = e2e_list_files(box.work_dir);
    e2e_result traced = e2e_velk(box, with({"-v", "-j2", "-trace", "t.json"}, four_sources));
    words traced_files = e2e_list_files(box.work_dir);
    traced_files.erase(std::find(traced_files.begin(), traced_files.end(), "t.json"));
    EXPECT_EQ(traced.exit_code, plain.exit_code);
    EXPECT_EQ(traced_files, plain_files);
    EXPECT_EQ(traced.err, plain.err);
    // The "-v" lines name temporary files, which come from the clock.
    static const std::regex temp_name("cc[0-9A-Za-z]{6}");
    EXPECT_EQ(std::regex_replace(traced.out, temp_name, "ccXXXXXX"),
              std::regex_replace(plain.out, temp_name, "ccXXXXXX"));
    // The same tool runs with the same words; with -j2 they run in either
    // order.
    auto runs_of = [](const e2e_result& result) {
        words runs;
        for (const e2e_record& record : result.records) {
            std::string run = record.tool;
            for (const std::string& word : record.words) run += " " + word;
            runs.push_back(std::regex_replace(run, temp_name, "ccXXXXXX"));
        }
        std::sort(runs.begin(), runs.end());
        return runs;
    };
    EXPECT_EQ(runs_of(traced), runs_of(plain));
}

TEST_F(TraceBuilds, TheOptionIsReadLikeEveryOther) {
    e2e_write_file(box, "a.c", "int x;\n");
    e2e_write_file(box, "args", "-trace from-file.json\n");
    struct option_case {
        words args;
        std::vector<e2e_env_change> env;
        int exit_code;
        std::string err;
        words traces;  // the trace files made
    };
    const std::vector<option_case> cases = {
        {{"-trace", "t.json", "a.c"}, {}, 0, "", {"t.json"}},
        {{"-trace", "first.json", "-trace", "second.json", "a.c"}, {}, 0, "", {"first.json"}},
        {{"a.c"}, {e2e_set("VELKOPT", "-trace env.json")}, 0, "", {"env.json"}},
        {{"-f", "args", "a.c"}, {}, 0, "", {"from-file.json"}},
        {{"a.c", "-trace"}, {}, 1, "velk: E 021: missing argument for option: -trace\n", {}},
        // Only "-trace" itself is the option.
        {{"-tracet.json", "a.c"},
         {},
         1,
         "velk: E 022: unrecognized command line option: -tracet.json\n",
         {}},
        {{"-trac", "a.c"}, {}, 1, "velk: E 022: unrecognized command line option: -trac\n", {}},
    };
    for (const option_case& each : cases) {
        std::string label;
        for (const std::string& arg : each.args) label += arg + " ";
        e2e_result result = run_with_env(box, each.args, each.env);
        EXPECT_EQ(result.exit_code, each.exit_code) << label;
        EXPECT_EQ(result.err, each.err) << label;
        for (const std::string& trace : each.traces) {
            EXPECT_TRUE(e2e_file_exists(box, trace)) << label << ": " << trace;
            plat_delete_file(e2e_work_path(box, trace).c_str());
        }
        words left = e2e_list_files(box.work_dir);
        for (const std::string& file : left) {
            EXPECT_EQ(file.find(".json"), std::string::npos) << label << ": " << file;
        }
    }
    // The assembler's "-t" and "-tmp" stay as they were.
    e2e_result asm_t = e2e_velk(box, {"-t", "-tmp", "a.c"});
    EXPECT_EQ(asm_t.exit_code, 0);
    ASSERT_GE(asm_t.records.size(), 2u);
    EXPECT_TRUE(has_word(asm_t.records[1].words, "-t"));
}

}  // namespace
