// Allocations of a build failing on purpose: operator new of the standard
// containers, the malloc of the program's own code and the record of each
// stream it opens (velk_alloc_probe, alloc_probe.cpp). Each allocation fails in turn, either alone
// or with every one after it (as under a process memory limit, where the way out gets no memory
// either). Each run either gets by or ends with "out of memory" and status 2 (the command-file
// reader's own "out of memory" of class E, status 1, for the argument vector it copies), never by a
// signal or an exception, with that one message, and leaves no temporary file behind, no
// instantiation directory it made, and no tool it has not waited for (the probe says so on the
// error stream).
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using OutOfMemory = E2eFixture;

#ifdef VELK_ALLOC_PROBE

struct build_case {
    words options;                                             // before the sources
    std::vector<std::pair<std::string, std::string>> sources;  // name, text
    words built;  // the working directory after the build without failures
    // Every stride-th allocation fails in turn: the parallel build of four
    // sources makes three times the allocations of the others, and a third
    // of them, spread over the whole run, reaches every step of it.
    long stride;
};

const std::vector<build_case>& cases() {
    static const std::vector<build_case> table = {
        {{}, {{"a.c", "int a;\n"}}, {"a.abs", "a.c", "a.map", "a.obj"}, 1},
        {{}, {{"k.cpp", "int k;\n"}}, {"k.abs", "k.cpp", "k.map", "k.obj", "k.ti"}, 1},
        {{"-j2"},
         {{"a.c", "int a;\n"}, {"k.cpp", "int k;\n"}, {"b.c", "int b;\n"}, {"m.cpp", "int m;\n"}},
         {"a.abs", "a.c", "a.map", "a.obj", "b.c", "b.obj", "k.cpp", "k.obj", "k.ti", "m.cpp",
          "m.obj", "m.ti"},
         3},
    };
    return table;
}

// The command line after the program's name.
std::string label(const build_case& c) {
    std::string text;
    for (const std::string& option : c.options) text += option + " ";
    for (const auto& source : c.sources) text += source.first + " ";
    text.pop_back();
    return text;
}

e2e_request build_request(e2e_sandbox* box, const build_case& c) {
    for (const auto& source : c.sources) e2e_write_file(*box, source.first, source.second);
    e2e_request request;
    request.program = VELK_ALLOC_PROBE;
    request.args = c.options;
    for (const auto& source : c.sources) request.args.push_back(source.first);
    return request;
}

// The number of allocations the build makes when none fails.
long allocations_of(e2e_sandbox* box, const build_case& c) {
    EXPECT_TRUE(fresh_sandbox(box, "oom-count"));
    e2e_request request = build_request(box, c);
    request.env = {e2e_set("VELK_PROBE_COUNT", box->root + "/count.txt")};
    e2e_result r = e2e_run(*box, request);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(e2e_list_files(box->work_dir), c.built);
    return std::atol(e2e_read_file(*box, box->root + "/count.txt").c_str());
}

// Runs every case with its allocations failing in turn; `mode` follows the
// number in VELK_PROBE_FAIL ("": that one alone, "+": that one and every
// later one).
void each_allocation_fails(e2e_sandbox* box, const std::string& mode) {
    const std::string fatal = "velk: F 001: out of memory\n";
    const std::string reader = "velk: E 026: out of memory\n";
    for (const build_case& c : cases()) {
        long total = allocations_of(box, c);
        ASSERT_GT(total, 0);
        int ended_fatal = 0;
        for (long n = 1; n <= total; n += c.stride) {
            SCOPED_TRACE(label(c) + ", allocation " + std::to_string(n) + mode + " of " +
                         std::to_string(total));
            ASSERT_TRUE(fresh_sandbox(box, "oom"));
            e2e_request request = build_request(box, c);
            request.env = {e2e_set("VELK_PROBE_FAIL", std::to_string(n) + mode)};
            e2e_result r = e2e_run(*box, request);
            ASSERT_EQ(r.signal, 0);
            if (r.exit_code == 0) {
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(e2e_list_files(box->work_dir), c.built);
            } else {
                ++ended_fatal;
                EXPECT_EQ(r.err, r.exit_code == 2 ? fatal : reader);
                EXPECT_TRUE(r.exit_code == 2 || r.exit_code == 1) << r.exit_code;
                // Only products made before the failure stay.
                for (const std::string& name : e2e_list_files(box->work_dir)) {
                    EXPECT_TRUE(has_word(c.built, name)) << name;
                }
            }
            EXPECT_EQ(e2e_list_files(box->tmp_dir), words{});
        }
        std::printf("%s (%s): %ld allocations, %d runs ended out of memory\n", label(c).c_str(),
                    mode.c_str(), total, ended_fatal);
        EXPECT_GT(ended_fatal, 0);
    }
}

TEST_F(OutOfMemory, each_failed_allocation_ends_the_run_cleanly) {
    each_allocation_fails(&box, "");
}

TEST_F(OutOfMemory, every_allocation_failing_from_one_on_ends_the_run_cleanly) {
    each_allocation_fails(&box, "+");
}

#else

TEST_F(OutOfMemory, each_failed_allocation_ends_the_run_cleanly) {
    GTEST_SKIP() << "no allocation probe in this build";
}

TEST_F(OutOfMemory, every_allocation_failing_from_one_on_ends_the_run_cleanly) {
    GTEST_SKIP() << "no allocation probe in this build";
}

#endif

}  // namespace
