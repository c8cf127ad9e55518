// The engine's temporary files are created afresh: a name someone else has
// taken by then, a link included, is refused without being followed.
#include "engine/names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "flow_capture.h"
#include "flow_fixture.h"
#include "support/path.h"

namespace {

// Checks how open_new_file treats a name that is free, taken, a symbolic link or in a directory
// that does not exist. Each test goes through opens, which turns a null stream into false and
// otherwise writes a known line, and then uses read to see what is on disk. All names lie under
// dir, which SetUp obtains and TearDown removes with its contents.
class new_file : public flow_engine {
   protected:
    void SetUp() override {
        flow_engine::SetUp();
        dir = test_scratch_dir();
    }
    void TearDown() override {
        remove_tree(dir.c_str());
        flow_engine::TearDown();
    }

    // open_new_file of a name in the test directory; the stream is closed.
    bool opens(const std::string& file) {
        dstring* name = dstring_new((dir + "/" + file).c_str());
        FILE* stream = open_new_file(name);
        dstring_free(name);
        if (stream == nullptr) return false;
        std::fputs("engine\n", stream);
        std::fclose(stream);
        return true;
    }

    std::string read(const std::string& file) {
        std::FILE* stream = std::fopen((dir + "/" + file).c_str(), "r");
        // The marker tells an absent file from an empty one, which would read as "".
        return stream != nullptr ? capture_read_all(stream) : "<missing>";
    }

    std::string dir;
};

TEST_F(new_file, takes_a_free_name_and_refuses_a_taken_one) {
    EXPECT_TRUE(opens("a.cmd"));
    EXPECT_EQ(read("a.cmd"), "engine\n");
    EXPECT_FALSE(opens("a.cmd"));
    // The refused second call must also leave the first content whole, neither truncated nor
    // written twice.
    EXPECT_EQ(read("a.cmd"), "engine\n");
}

TEST_F(new_file, never_follows_a_planted_link) {
    SKIP_ON_WINDOWS("Wine reports a symbolic link made and makes none");
    std::error_code made;
    std::filesystem::create_symlink(dir + "/target", dir + "/dangling.cmd", made);
    ASSERT_FALSE(made) << made.message();
    EXPECT_FALSE(opens("dangling.cmd"));
    // Opening through the dangling link would have created target, so its absence shows that the
    // link was not followed.
    EXPECT_EQ(read("target"), "<missing>");

    std::FILE* victim = std::fopen((dir + "/victim").c_str(), "w");
    std::fputs("victim\n", victim);
    std::fclose(victim);
    std::filesystem::create_symlink(dir + "/victim", dir + "/link.cmd", made);
    ASSERT_FALSE(made) << made.message();
    EXPECT_FALSE(opens("link.cmd"));
    EXPECT_EQ(read("victim"), "victim\n");
}

TEST_F(new_file, any_other_failure_is_an_error) {
    // A missing directory is not a taken name: the expected outcome is exit status 1 with a
    // message, not a null stream, so the call runs under run_captured.
    captured_run run = run_captured([&] { opens("no-such-dir/a.cmd"); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "velk: E 009: cannot open file for writing: " + dir + "/no-such-dir/a.cmd\n");
}

}  // namespace
