// A fresh engine (flow_fixture.h) whose current directory is a scratch
// directory of the test's own, for the tests of code that makes, finds and
// deletes files by relative names: temporary names, the header copy, the
// files of a whole build. The program path is the bare name (no VELKBIN).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "flow_capture.h"
#include "flow_fixture.h"
#include "platform/platform.h"
#include "support/path.h"

class EngineInScratchDir : public FlowEngine {
   protected:
    void SetUp() override {
        FlowEngine::SetUp();
        plat_unsetenv("VELKBIN");
        scratch = test_scratch_dir();
        ASSERT_EQ(plat_current_dir(previous, sizeof previous), 0);
        ASSERT_EQ(plat_change_dir(scratch.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(plat_change_dir(previous), 0);
        remove_tree(scratch.c_str());
        plat_unsetenv("TMPDIR");
        FlowEngine::TearDown();
    }

    std::string scratch;

   private:
    char previous[4096];
};
