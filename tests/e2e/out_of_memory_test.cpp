// Every allocation of a build failing in turn, one at a time: operator new
// of the standard containers and the malloc of the program's own code
// (velk_alloc_probe, alloc_probe.cpp). Each run either gets by without the
// allocation or ends with "out of memory" and status 2 (the command-file
// reader's own "out of memory" of class E, status 1, for the argument
// vector it copies), never by a signal or an exception, leaves no
// temporary file behind and no tool it has not waited for (the probe says
// so on the error stream).
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using OutOfMemory = E2eFixture;

#ifdef VELK_ALLOC_PROBE

struct build_case {
    std::string source;
    std::string text;
    words built;  // the working directory after the build without failures
};

// The number of allocations the build makes when none fails.
long allocations_of(e2e_sandbox* box, const build_case& c) {
    EXPECT_TRUE(fresh_sandbox(box, "oom-count"));
    e2e_write_file(*box, c.source, c.text);
    e2e_request request;
    request.program = VELK_ALLOC_PROBE;
    request.args = {c.source};
    request.env = {e2e_set("VELK_PROBE_COUNT", box->root + "/count.txt")};
    e2e_result r = e2e_run(*box, request);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(e2e_list_files(box->work_dir), c.built);
    return std::atol(e2e_read_file(*box, box->root + "/count.txt").c_str());
}

TEST_F(OutOfMemory, each_failed_allocation_ends_the_run_cleanly) {
    const std::vector<build_case> cases = {
        {"a.c", "int a;\n", {"a.abs", "a.c", "a.map", "a.obj"}},
        {"k.cpp", "int k;\n", {"k.abs", "k.cpp", "k.map", "k.obj", "k.ti"}},
    };
    const std::string fatal = "velk: F 001: out of memory\n";
    const std::string reader = "velk: E 026: out of memory\n";
    for (const build_case& c : cases) {
        long total = allocations_of(&box, c);
        ASSERT_GT(total, 0);
        int ended_fatal = 0;
        for (long n = 1; n <= total; ++n) {
            SCOPED_TRACE(c.source + ", allocation " + std::to_string(n) + " of " +
                         std::to_string(total));
            ASSERT_TRUE(fresh_sandbox(&box, "oom"));
            e2e_write_file(box, c.source, c.text);
            e2e_request request;
            request.program = VELK_ALLOC_PROBE;
            request.args = {c.source};
            request.env = {e2e_set("VELK_PROBE_FAIL", std::to_string(n))};
            e2e_result r = e2e_run(box, request);
            ASSERT_EQ(r.signal, 0);
            if (r.exit_code == 0) {
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(e2e_list_files(box.work_dir), c.built);
            } else {
                ++ended_fatal;
                EXPECT_EQ(r.err, r.exit_code == 2 ? fatal : reader);
                EXPECT_TRUE(r.exit_code == 2 || r.exit_code == 1) << r.exit_code;
                // Only products made before the failure stay.
                for (const std::string& name : e2e_list_files(box.work_dir)) {
                    EXPECT_TRUE(has_word(c.built, name)) << name;
                }
            }
            EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
        }
        std::printf("%s: %ld allocations, %d runs ended out of memory\n", c.source.c_str(), total,
                    ended_fatal);
        EXPECT_GT(ended_fatal, 0);
    }
}

#else

TEST_F(OutOfMemory, each_failed_allocation_ends_the_run_cleanly) {
    GTEST_SKIP() << "no allocation probe in this build";
}

#endif

}  // namespace
