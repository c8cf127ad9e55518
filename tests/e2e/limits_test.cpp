// Builds under tight limits of the system: few file descriptors, an
// instantiation file that cannot be written. Whatever a build cannot do for
// want of them, it leaves nothing behind it did not leave before it started.
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using Limits = E2eFixture;

#ifndef _WIN32
// The control program run by the shell under a limit of open files, with
// only the standard streams open (a test runner may pass on one of its own).
e2e_result velk_with_descriptors(const e2e_sandbox& box, int limit, const words& args,
                                 const std::vector<e2e_env_change>& env = {}) {
    e2e_request request;
    request.program = "/bin/sh";
    request.args = {"-c",
                    "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n " +
                        std::to_string(limit) + " && exec \"$0\" \"$@\"",
                    e2e_velk_binary()};
    request.args.insert(request.args.end(), args.begin(), args.end());
    request.env = env;
    return e2e_run(box, request);
}
#endif

// -j with more tools than the limit of open files lets run at once: the
// run goes on with fewer slots, says so in the trace, and builds what one
// tool at a time builds, its output in the same order.
TEST_F(Limits, ParallelBuildTakesFewerSlotsThanDescriptorsAllow) {
#ifdef _WIN32
    GTEST_SKIP() << "descriptor limits are a POSIX matter";
#else
    words args = {"-c", "-j40", "-trace", "t.json"};
    std::string file_lines;
    for (int i = 10; i < 50; ++i) {
        std::string source = "s" + std::to_string(i) + ".c";
        e2e_write_file(box, source, "int s;\n");
        args.push_back(source);
        file_lines += source + ":\n";
    }
    e2e_result r = velk_with_descriptors(box, 40, args, {e2e_set("VELK_STANDIN_SLEEP", "*=100")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, file_lines);
    EXPECT_EQ(r.records.size(), 80u);
    for (int i = 10; i < 50; ++i)
        EXPECT_TRUE(e2e_file_exists(box, "s" + std::to_string(i) + ".obj"));
    std::string trace = e2e_read_file(box, "t.json");
    EXPECT_NE(trace.find("\"name\":\"slots lowered\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"reason\":\"file descriptors\""), std::string::npos);
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
#endif
}

// A C++ build that gets a descriptor too few fails, but takes its
// instantiation directory with it: the clean-up lists it with a descriptor
// no stream of the failed step still holds.
TEST_F(Limits, TightDescriptorLimitLeavesNoInstantiationDirectory) {
#ifdef _WIN32
    GTEST_SKIP() << "descriptor limits are a POSIX matter";
#else
    for (int limit : {5, 6, 8}) {
        SCOPED_TRACE(limit);
        ASSERT_TRUE(fresh_sandbox(&box, "limits"));
        e2e_write_file(box, "a.cc", "instantiate vec\n");
        e2e_result r = velk_with_descriptors(box, limit, {"a.cc"});
        EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.err;
        words left = e2e_list_files(box.work_dir);
        if (r.exit_code == 0) {
            EXPECT_EQ(left, (words{"a.abs", "a.cc", "a.map", "a.obj", "a.ti"})) << r.err;
        } else {
            EXPECT_FALSE(has_word(left, "Template.dir/")) << r.err;
            EXPECT_FALSE(has_word(left, "Template.dir.lck")) << r.err;
        }
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
#endif
}

// An instantiation file that cannot be replaced (a directory has its name)
// is an error, and its lock file goes with the run.
TEST_F(Limits, FailedInstantiationFileLeavesNoLockFile) {
    e2e_write_file(box, "a.cc", "instantiate vec\n");
    e2e_make_dir(box, "inst.lst/in");
    e2e_result r = e2e_velk(box, {"-c", "--instantiation_file", "inst.lst", "a.cc"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("E 009"), std::string::npos) << r.err;
    EXPECT_FALSE(e2e_file_exists(box, "inst.lst.lck"));
    EXPECT_EQ(e2e_list_files(box.work_dir + "/inst.lst"), words{"in/"});
}

}  // namespace
