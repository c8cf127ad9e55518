// A fresh engine for each test: the state record and the hook slots at their
// initial values, the M16C target registered as the program entry does it,
// and engine_init run. What a test leaves in the engine is released again.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/arguments.h"
#include "engine/engine.h"
#include "engine/main_flow.h"
#include "platform/capture.h"
#include "target/m16c.h"

// The engine as the program entry starts a run: the record reset, the hook
// slots emptied, the M16C target registered and engine_init run.
inline void flow_start_engine() {
    engine_reset();
    hooks = engine_hooks{};
    m16c_register();
    engine_init();
}

class FlowEngine : public ::testing::Test {
   protected:
    void SetUp() override {
        plat_unsetenv("VELKOPT");
        plat_unsetenv("TMPDIR");
        flow_start_engine();
    }

    void TearDown() override { engine_reset(); }

    // Makes next_argument hand out the words (after a program name).
    void feed(std::vector<std::string> words) {
        fed = std::move(words);
        fed.insert(fed.begin(), "velk");
        fed_pointers.clear();
        for (std::string& word : fed) fed_pointers.push_back(word.data());
        fed_pointers.push_back(nullptr);
        arguments_prepare(static_cast<int>(fed.size()), fed_pointers.data());
    }

    static std::vector<std::string> texts(const strlist* list) {
        std::vector<std::string> result;
        for (uint32_t i = 0; i < strlist_count(list); ++i) {
            result.push_back(dstring_text(static_cast<dstring*>(strlist_get(list, i))));
        }
        return result;
    }

    static std::string text(dstring* ds) { return ds != nullptr ? dstring_text(ds) : "<none>"; }

   private:
    std::vector<std::string> fed;
    std::vector<char*> fed_pointers;
};
