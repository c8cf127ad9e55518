// The ways out: the one clean-up and the exits by status and by stop signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/names.h"
#include "flow_capture.h"
#include "flow_fixture.h"
#include "platform/platform.h"

namespace {

// A scratch directory with files the clean-up is to delete.
class FlowCleanup : public FlowEngine {
   protected:
    // The base comes first so that the engine is fresh before the scratch directory is made. A
    // child that repeats the test gets the same directory with its files left in place.
    void SetUp() override {
        FlowEngine::SetUp();
        scratch = test_scratch_dir();
    }

    // remove_tree takes whatever the test left behind, so a test need not delete the files it
    // expects to survive.
    void TearDown() override {
        EXPECT_EQ(remove_tree(scratch.c_str()), 0);
        FlowEngine::TearDown();
    }

    // Opening with "w" makes an empty file or empties an existing one, so a child that repeats the
    // test may call this again for the same name.
    std::string file(const char* name) {
        std::string path = scratch + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (f != nullptr) std::fclose(f);
        return path;
    }

    // Whatever is not PLAT_MISSING counts as there, so this answers for a directory as well as for
    // a file.
    bool exists(const std::string& path) { return plat_entry_status(path.c_str()) != PLAT_MISSING; }

    std::string scratch;
};

// The clean-up finds files in three places: the registry, the running command files and the active
// chains. a.obj is in none of them and must survive.
TEST_F(FlowCleanup, exit_removes_registered_running_and_chain_files_once) {
    std::string registered = file("linked.out");
    std::string cmdfile = file("cc.cmd");
    std::string chain_file = file("a.src");
    std::string kept = file("a.obj");
    captured_run run = run_captured([&] {
        dstring* name = dstring_new(registered.c_str());
        register_temp(name);
        // The caller keeps its own name: it is freed before the clean-up runs, which must still
        // find the file.
        dstring_free(name);
        strlist_add(eng.running_cmdfiles, dstring_new(cmdfile.c_str()));
        // A chain is itself a list of names, so the clean-up has to go down two levels here.
        strlist* chain = strlist_new(2);
        strlist_add(chain, dstring_new(chain_file.c_str()));
        strlist_add(eng.active_chains, chain);
        // There is no newline and no flush here, and stdout goes to a file, so the text arrives
        // only if the exit flushes it.
        std::printf("before");
        engine_exit(1);
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "before");  // flushed on the way out
    EXPECT_FALSE(exists(registered));
    EXPECT_FALSE(exists(cmdfile));
    EXPECT_FALSE(exists(chain_file));
    EXPECT_TRUE(exists(kept));
}

TEST_F(FlowCleanup, a_second_cleanup_does_nothing) {
    std::string again = scratch + "/again.tmp";
    captured_run run = run_captured([&] {
        dstring* name = dstring_new(again.c_str());
        register_temp(name);
        dstring_free(name);
        // The registered file does not exist yet, so this clean-up also meets a name with nothing
        // to delete.
        engine_cleanup();
        // Made after the clean-up: a further clean-up (also the one of an
        // error exit) must not run again.
        std::fclose(std::fopen(again.c_str(), "w"));
        engine_cleanup();
        engine_exit(2);
    });
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(exists(again));
}

TEST_F(FlowCleanup, dry_run_deletes_nothing_but_the_instantiation_directory_goes) {
    std::string registered = file("linked.out");
    std::string inst_dir = scratch + "/Template.dir";
    // test_dir rather than plat_make_dir, since a child that repeats the test finds the directory
    // already made.
    ASSERT_EQ(test_dir(inst_dir), 0);
    // With a file inside, the directory goes only if its contents are removed first.
    std::fclose(std::fopen((inst_dir + "/i.obj").c_str(), "w"));
    captured_run run = run_captured([&] {
        eng.dry_run = 1;
        dstring* name = dstring_new(registered.c_str());
        register_temp(name);
        dstring_free(name);
        eng.inst_dir_path = dstring_new(inst_dir.c_str());
        eng.remove_inst_dir = 1;
        engine_exit(0);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(exists(registered));
    EXPECT_FALSE(exists(inst_dir));
}

// A plain TEST without the fixture: engine_init never runs, so the lists are still null after the
// reset when the exit cleans up.
TEST(FlowExit, cleanup_before_any_list_was_made_is_harmless) {
    captured_run run = run_captured([] {
        engine_reset();
        engine_exit(2);
    });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "");
}

TEST_F(FlowCleanup, an_interrupt_is_acted_on_at_the_next_safe_point) {
    SKIP_ON_WINDOWS(
        "the interrupt reaches a Windows program as a console event, "
        "which raise does not send");
    std::string registered = file("linked.out");
    captured_run run = run_captured([&] {
        dstring* name = dstring_new(registered.c_str());
        register_temp(name);
        dstring_free(name);
        engine_check_interrupt();  // nothing recorded yet: goes on
        std::printf("went on;");
        // 90 differs from the expected 3, so a failed setup cannot pass for an interrupt that was
        // acted on.
        if (plat_interrupt_setup() != 1) std::_Exit(90);
        // raise comes back because the signal is only recorded; the next check does the clean-up
        // and leaves with status 3.
        std::raise(SIGINT);
        std::printf("recorded;");
        engine_check_interrupt();
        std::printf("not reached");
    });
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "went on;recorded;");
    EXPECT_FALSE(exists(registered));
}

}  // namespace
