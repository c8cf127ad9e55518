// The run-state record: its one reset, the clean-up's use of it, and the
// helpers that add words to the engine's lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/arguments.h"
#include "engine/classify.h"
#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/main_flow.h"
#include "flow_fixture.h"

namespace {

using EngineRecord = FlowEngine;

// A run that has read its arguments and got some way: a member of every
// group of the record holds something, owned texts and lists included.
void leave_a_run_behind() {
    static char program[] = "velk";
    static char option[] = "-v";
    static char* argv[] = {program, option, nullptr};
    arguments_prepare(2, argv);
    ASSERT_STREQ(next_argument(), "-v");
    eng.ext_obj = ".o";
    eng.verbose = 1;
    eng.std_libs = 0;
    eng.lc_format = LC_SREC;
    eng.output_file = dstring_new("out.abs");
    eng.memory_model = dstring_new("l");
    list_add_word(eng.c_files, "a.c");
    list_add_word(eng.recompile_opts, "-DX");
    eng.base_file = dstring_new("a.c");
    eng.tool_progname[TOOL_CC] = dstring_new("balk");
    eng.home_dir = static_cast<char*>(std::malloc(8));
    std::strcpy(eng.home_dir, "/bin/");
    eng.inst_dir_path = dstring_new("/tmp/Template.dir");
    ASSERT_EQ(cxx_mode(), 0);
    eng.source_total = 1;
    std::strcpy(eng.unregistered_temp, "cc1.tmp");
    eng.cleanup_started = true;
}

TEST_F(EngineRecord, reset_returns_every_group_of_the_record_to_its_start) {
    leave_a_run_behind();
    engine_reset();
    // Target constants, settings, lists, derived values, the clean-up registry.
    EXPECT_STREQ(eng.ext_obj, ".obj");
    EXPECT_EQ(eng.ext_c_src, nullptr);
    EXPECT_EQ(eng.verbose, 0);
    EXPECT_EQ(eng.std_libs, 1);
    EXPECT_EQ(eng.lc_format, LC_NONE);
    EXPECT_EQ(eng.output_file, nullptr);
    EXPECT_EQ(eng.memory_model, nullptr);
    EXPECT_EQ(eng.inst_dir, nullptr);
    EXPECT_EQ(eng.c_files, nullptr);
    EXPECT_EQ(eng.recompile_opts, nullptr);
    EXPECT_EQ(eng.option_search.blocks[0].count, 0u);
    EXPECT_EQ(eng.base_file, nullptr);
    EXPECT_EQ(eng.tool_progname[TOOL_CC], nullptr);
    EXPECT_EQ(eng.home_dir, nullptr);
    EXPECT_EQ(eng.inst_dir_path, nullptr);
    EXPECT_EQ(eng.cxx_mode_decided, -1);
    EXPECT_EQ(eng.source_total, 0);
    EXPECT_EQ(eng.temp_files, nullptr);
    EXPECT_EQ(eng.active_chains, nullptr);
    EXPECT_EQ(eng.unregistered_temp[0], '\0');
    EXPECT_FALSE(engine_cleanup_started());
    // The argument cursor forgot its vector.
    EXPECT_EQ(next_argument(), nullptr);
    // The hook slots are the target's: they stay.
    EXPECT_NE(hooks.cc_progname_func, nullptr);
}

TEST_F(EngineRecord, a_new_run_after_the_reset_decides_afresh) {
    list_add_word(eng.cxx_files, "a.cpp");
    EXPECT_EQ(cxx_mode(), 1);
    flow_start_engine();
    EXPECT_EQ(cxx_mode(), 0);
}

TEST_F(EngineRecord, the_cleanup_resets_the_record_and_stays_done_until_the_next_reset) {
    leave_a_run_behind();
    eng.cleanup_started = false;
    eng.unregistered_temp[0] = '\0';
    engine_cleanup();
    EXPECT_TRUE(engine_cleanup_started());
    EXPECT_EQ(eng.c_files, nullptr);
    EXPECT_EQ(eng.output_file, nullptr);
    EXPECT_EQ(eng.verbose, 0);
    engine_reset();
    EXPECT_FALSE(engine_cleanup_started());
}

// The clean-up alone never leaves through the exit hook.
[[noreturn]] void exit_hook_not_taken(int) {
    std::abort();
}

// On the way out of the process the clean-up leaves the record as it is, its
// names still reachable from it; a program that runs the engine again in the
// same process (it installs an exit hook) gets the record back at its start.
TEST_F(EngineRecord, the_cleanup_for_exit_releases_the_record_only_for_a_run_in_the_process) {
    for (bool in_process : {false, true}) {
        SCOPED_TRACE(in_process ? "with an exit hook" : "without an exit hook");
        flow_start_engine();
        leave_a_run_behind();
        eng.cleanup_started = false;
        eng.unregistered_temp[0] = '\0';
        strlist* c_files = eng.c_files;
        set_engine_exit_hook(in_process ? exit_hook_not_taken : nullptr);
        engine_cleanup_for_exit();
        set_engine_exit_hook(nullptr);
        EXPECT_TRUE(engine_cleanup_started());
        EXPECT_EQ(eng.c_files, in_process ? nullptr : c_files);
        EXPECT_EQ(eng.verbose, in_process ? 0 : 1);
        engine_reset();
    }
}

TEST_F(EngineRecord, list_words_are_copies_and_joined_words_are_one_element) {
    strlist* list = strlist_new(2);
    std::string word = "-e";
    std::string value = "x.dsc";
    list_add_word(list, word.c_str());
    list_add_joined(list, "-d", value.c_str());
    list_add_joined(list, "", "");
    word[1] = 'E';
    value[0] = 'y';
    EXPECT_EQ(texts(list), (std::vector<std::string>{"-e", "-dx.dsc", ""}));
    strlist_destroy(list, strlist_release_dstring);
}

}  // namespace
