// Builds started at the same moment in one directory, as "make -j" starts
// them: their temporary names come from the same clock, yet each build must
// get its own command files and intermediate files, and leave nothing behind.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/platform.h"
#include "tests/e2e/build_words.h"

namespace {

using ConcurrentBuilds = E2eFixture;

constexpr int BUILDS = 16;
constexpr int POLL_MS = 2;
constexpr int WAIT_MS = 60000;
const words c_tools = {"balk", "tursk", "jorsk", "wirk"};
// Every tool sleeps this long, so that the builds go through their tools
// nearly in step: while one build runs a tool, others run the same tool, and
// the names made for that step are in use by several builds at once.
const char* const step_sleep = "*=400";

// p<build><extension>. Appended in place: g++ 12 at -O3 takes "p" +
// std::to_string(...) for an overlapping copy and warns (-Wrestrict).
std::string file_of(int build, const char* extension) {
    return std::string("p").append(std::to_string(build)).append(extension);
}

std::string source_of(int build) {
    return file_of(build, ".c");
}

std::string log_of(const e2e_sandbox& box, int build) {
    return box.root + "/log-" + std::to_string(build);
}

// The build whose source a word names ("p3.c", "p3.obj", "-op3.abs", a path
// ending in one of them), or -1.
int build_named(const std::string& word) {
    std::string name = word.substr(word.find_last_of("\\/") + 1);
    if (name.rfind("-o", 0) == 0) name.erase(0, 2);
    if (name.size() < 3 || name[0] != 'p') return -1;
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 1) return -1;
    for (std::size_t i = 1; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
    }
    return std::stoi(name.substr(1, dot - 1));
}

// How far a build has come: the number of tools that have started, and one
// more once the last of them has written the absolute file.
int step_of(const e2e_sandbox& box, int build) {
    std::string log = e2e_read_file(box, log_of(box, build));
    int count = 0;
    for (std::size_t at = log.find("record\n"); at != std::string::npos;
         at = log.find("record\n", at + 1)) {
        ++count;
    }
    bool done = e2e_file_exists(box, file_of(build, ".abs"));
    return count == static_cast<int>(c_tools.size()) && done ? count + 1 : count;
}

// Watches the builds until every one has written its absolute file; returns
// for each step (1: the first tool) the most builds seen in that step at one
// moment. How many come together depends on how fast the system starts
// processes (all of them on Linux, fewer under Wine next to other tests).
std::vector<int> watch_steps(const e2e_sandbox& box) {
    const int done = static_cast<int>(c_tools.size()) + 1;
    std::vector<int> together(done + 1, 0);
    for (int waited = 0; waited < WAIT_MS; waited += POLL_MS) {
        std::vector<int> in_step(done + 1, 0);
        for (int build = 0; build < BUILDS; ++build) ++in_step[step_of(box, build)];
        for (int step = 0; step <= done; ++step) {
            together[step] = std::max(together[step], in_step[step]);
        }
        if (in_step[done] == BUILDS) break;
        plat_sleep_ms(POLL_MS);
    }
    return together;
}

// The temporary names one build used that the logs show, by the step in
// which they were in use: each tool's command file, the assembly file
// (C compiler and assembler), the linked file (linker and locator).
std::map<std::string, std::set<std::string>> names_in_use(const e2e_result& r) {
    std::map<std::string, std::set<std::string>> names;
    for (const e2e_record& record : r.records) {
        names[record.tool + " command file"].insert(record.cmdfile);
    }
    if (r.records.size() == c_tools.size()) {
        names["assembly file"].insert(word_after(r.records[0].words, "-o"));
        names["linked file"].insert(r.records[2].words.back().substr(2));
    }
    return names;
}

struct figures {
    int builds = 0;
    int reused = 0;
    int left = 0;
};

figures totals;

void build_together(const e2e_sandbox& box, const std::vector<e2e_env_change>& env,
                    const std::string& tmp_dir) {
    std::vector<e2e_running*> running;
    for (int build = 0; build < BUILDS; ++build) {
        e2e_write_file(box, source_of(build), "int p" + std::to_string(build) + ";\n");
    }
    for (int build = 0; build < BUILDS; ++build) {
        e2e_request request;
        request.args = {source_of(build)};
        request.env = env;
        request.env.push_back(e2e_set("VELK_STANDIN_SLEEP", step_sleep));
        request.log_file = log_of(box, build);
        running.push_back(e2e_start(box, request));
        ASSERT_NE(running.back(), nullptr);
    }
    std::vector<int> together = watch_steps(box);
    std::vector<e2e_result> results;
    for (e2e_running* run : running) results.push_back(e2e_finish(run));
    totals.builds += BUILDS;
    // Names can only clash between builds that run a tool at the same time.
    for (std::size_t step = 1; step <= c_tools.size(); ++step) {
        EXPECT_GE(together[step], 2) << "the builds never ran " << c_tools[step - 1] << " together";
        std::printf("%s: at most %d builds at once\n", c_tools[step - 1].c_str(), together[step]);
    }

    std::map<std::string, std::map<std::string, int>> users;  // kind -> name -> builds
    words expected_files;
    for (int build = 0; build < BUILDS; ++build) {
        SCOPED_TRACE("build of " + source_of(build));
        const e2e_result& r = results[build];
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(e2e_tool_sequence(r), c_tools);
        // Every command file a tool read held this build's words and no
        // other build's.
        for (const e2e_record& record : r.records) {
            ASSERT_TRUE(record.has_cmdfile) << record.tool;
            EXPECT_TRUE(e2e_is_temp_name(record.cmdfile, tmp_dir, ".cmd")) << record.cmdfile;
            bool own = false;
            for (const std::string& word : record.words) {
                int named = build_named(word);
                EXPECT_TRUE(named == -1 || named == build)
                    << record.tool << " of " << source_of(build) << " read " << word;
                own = own || named == build;
            }
            EXPECT_TRUE(own) << record.tool
                             << " read none of its build's words: " << record.cmdtext;
        }
        // The products are this build's: made from its own intermediate files.
        std::string stem = "p" + std::to_string(build);
        std::string assembly = word_after(r.records[0].words, "-o");
        std::string linked = r.records[2].words.back().substr(2);
        EXPECT_EQ(e2e_read_file(box, stem + ".obj"), "made by tursk\nfrom " + assembly + "\n");
        EXPECT_EQ(e2e_read_file(box, stem + ".abs"), "made by wirk\nfrom " + linked + "\n");
        EXPECT_EQ(e2e_read_file(box, stem + ".map"), "map by wirk of " + stem + ".abs\n");
        for (const auto& [kind, names] : names_in_use(r)) {
            for (const std::string& name : names) ++users[kind][name];
        }
        for (const char* extension : {".abs", ".c", ".map", ".obj"}) {
            expected_files.push_back(stem + extension);
        }
    }
    // A name may serve two builds one after the other: once a build has
    // deleted its file, the name is free again, and on a loaded machine the
    // builds drift apart by more than a step. Two builds holding one name at
    // the same moment would show above, as a tool reading another build's
    // words or a product made from another build's file; the reuse is only
    // counted.
    for (const auto& [kind, names] : users) {
        for (const auto& [name, count] : names) {
            if (count > 1) totals.reused += count - 1;
        }
    }
    std::sort(expected_files.begin(), expected_files.end());
    words work = e2e_list_files(box.work_dir);
    words temp = e2e_list_files(box.tmp_dir);
    EXPECT_EQ(work, expected_files);
    EXPECT_EQ(temp, words{});
    totals.left += static_cast<int>(temp.size());
    for (const std::string& file : work) {
        totals.left +=
            std::binary_search(expected_files.begin(), expected_files.end(), file) ? 0 : 1;
    }
    std::printf(
        "concurrent builds so far: %d, names reused one after the other: %d, "
        "files left behind: %d\n",
        totals.builds, totals.reused, totals.left);
}

// ---- many builds started together ---------------------------------------------
//
// Builds started within one step of the temporary names' clock (50 ms) make
// the same names and compete for each of them: every command file of one build
// is a name that the others try to take as well, often just as its owner
// deletes it again. Every build must still get names of its own and succeed.

#if defined(__SANITIZE_ADDRESS__)
#define CROWD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CROWD_SANITIZED 1
#endif
#endif

// Sources per build: each adds two command files to compete for.
#ifdef _WIN32
// Process starts under Wine cost far more; fewer builds still compete.
constexpr int CROWD = 24;
constexpr int CROWD_ROUNDS = 2;
constexpr int CROWD_SOURCES = 2;
#elif defined(CROWD_SANITIZED)
// Every run costs several times as much under the sanitizers.
constexpr int CROWD = 128;
constexpr int CROWD_ROUNDS = 2;
constexpr int CROWD_SOURCES = 3;
#else
constexpr int CROWD = 128;
constexpr int CROWD_ROUNDS = 3;
constexpr int CROWD_SOURCES = 8;
#endif

std::string crowd_stem(int build, int source) {
    return "q" + std::to_string(build) + "_" + std::to_string(source);
}

// "q3_5" of a word naming one of the crowd's files ("q3_5.c", a path ending
// in "q3_5.obj"), or empty.
std::string crowd_stem_named(const std::string& word) {
    std::string name = word.substr(word.find_last_of("\\/") + 1);
    std::size_t dot = name.find('.');
    if (name.size() < 4 || name[0] != 'q' || dot == std::string::npos) return "";
    return name.substr(0, dot);
}

#ifdef _WIN32
constexpr bool CROWD_GATED = false;
#else
constexpr bool CROWD_GATED = true;
// The builds of a round wait at a gate until the last of them has been
// started, so that they start at once rather than over the time it takes to
// start them one after another: each is a shell that takes a shared lock on
// the gate file (flock(1), the lock of plat_lock) and then becomes the
// control program, while the test holds the lock exclusively.
e2e_request gated(const e2e_request& request, const std::string& gate) {
    e2e_request waiting = request;
    waiting.program = "/bin/sh";
    waiting.args = {"-c", "flock -s \"$0\" true && exec \"$@\"", gate, e2e_velk_binary()};
    waiting.args.insert(waiting.args.end(), request.args.begin(), request.args.end());
    return waiting;
}
#endif

struct crowd_figures {
    int rounds = 0;
    int builds = 0;
    int lost = 0;
    int left = 0;
} crowd;

void crowd_round(const e2e_sandbox& box, const std::vector<e2e_env_change>& env) {
    words expected_files;
    for (int build = 0; build < CROWD; ++build) {
        for (int source = 0; source < CROWD_SOURCES; ++source) {
            std::string stem = crowd_stem(build, source);
            e2e_write_file(box, stem + ".c", "int " + stem + ";\n");
            expected_files.push_back(stem + ".c");
            expected_files.push_back(stem + ".obj");
        }
    }
    std::vector<e2e_running*> running;
    long first_seconds = 0, last_seconds = 0;
    int first_ms = 0, last_ms = 0;
#ifndef _WIN32
    const std::string gate = box.root + "/gate.lck";
    plat_lock* gate_lock = plat_lock_open(gate.c_str());
    ASSERT_NE(gate_lock, nullptr);
    ASSERT_EQ(plat_lock_take(gate_lock, 1, 1), 0);
#endif
    plat_clock(&first_seconds, &first_ms);
    for (int build = 0; build < CROWD; ++build) {
        e2e_request request;
        request.args = {"-c"};
        for (int source = 0; source < CROWD_SOURCES; ++source) {
            request.args.push_back(crowd_stem(build, source) + ".c");
        }
        request.env = env;
        request.log_file = log_of(box, build);
#ifndef _WIN32
        request = gated(request, gate);
#endif
        running.push_back(e2e_start(box, request));
        ASSERT_NE(running.back(), nullptr);
    }
    plat_clock(&last_seconds, &last_ms);
#ifndef _WIN32
    // Every build has been started: the gate opens for all at once.
    plat_lock_close(gate_lock);
#endif
    std::vector<e2e_result> results;
    for (e2e_running* run : running) results.push_back(e2e_finish(run));

    ++crowd.rounds;
    crowd.builds += CROWD;
    for (int build = 0; build < CROWD; ++build) {
        SCOPED_TRACE("build " + std::to_string(build));
        const e2e_result& r = results[build];
        bool whole = r.exit_code == 0 && r.signal == 0 && r.err.empty() &&
                     r.records.size() == 2 * CROWD_SOURCES;
        EXPECT_TRUE(whole) << "status " << r.exit_code << ", " << r.records.size()
                           << " tool runs: " << r.err;
        if (!whole) ++crowd.lost;
        // Each tool read this build's words only, from a file of its own.
        for (const e2e_record& record : r.records) {
            EXPECT_TRUE(record.has_cmdfile) << record.tool;
            for (const std::string& word : record.words) {
                std::string stem = crowd_stem_named(word);
                EXPECT_TRUE(stem.empty() || stem.rfind("q" + std::to_string(build) + "_", 0) == 0)
                    << record.tool << " read " << word;
            }
        }
        for (std::size_t i = 0; i + 1 < r.records.size(); i += 2) {
            std::string assembly = word_after(r.records[i].words, "-o");
            std::string object = word_after(r.records[i + 1].words, "-o");
            EXPECT_EQ(e2e_read_file(box, object), "made by tursk\nfrom " + assembly + "\n");
        }
    }
    std::sort(expected_files.begin(), expected_files.end());
    words work = e2e_list_files(box.work_dir);
    words temp = e2e_list_files(box.tmp_dir);
    EXPECT_EQ(work, expected_files);
    EXPECT_EQ(temp, words{});
    std::vector<std::string> extra;
    std::set_difference(work.begin(), work.end(), expected_files.begin(), expected_files.end(),
                        std::back_inserter(extra));
    crowd.left += static_cast<int>(extra.size() + temp.size());
    long started_ms = (last_seconds - first_seconds) * 1000 + (last_ms - first_ms);
    std::printf(
        "round %d: %d builds at once, started within %ld ms%s; so far %d builds, "
        "%d lost, %d files left\n",
        crowd.rounds, CROWD, started_ms, CROWD_GATED ? " and released together" : "", crowd.builds,
        crowd.lost, crowd.left);
    for (const std::string& file : work) {
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".obj") == 0) {
            plat_delete_file(e2e_work_path(box, file).c_str());
        }
    }
}

TEST_F(ConcurrentBuilds, a_crowd_started_together_all_succeed) {
    for (int round = 0; round < CROWD_ROUNDS; ++round) {
        // Temporary names in the build directory, then in a shared TMPDIR.
        if (round % 2 == 0) {
            crowd_round(box, {e2e_unset("TMPDIR")});
        } else {
            crowd_round(box, {});
        }
    }
}

TEST_F(ConcurrentBuilds, temporary_files_in_the_current_directory) {
    build_together(box, {e2e_unset("TMPDIR")}, "");
}

TEST_F(ConcurrentBuilds, temporary_files_in_a_shared_tmpdir) {
    build_together(box, {}, box.tmp_dir);
}

}  // namespace
