// Engine state for option tests: the option list and the engine's lists as
// engine_init makes them, the target's table and option hook registered, and
// arguments handed to the engine's argument source as engine_main does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/arguments.h"
#include "engine/engine.h"
#include "engine/lists.h"
#include "engine/options.h"
#include "platform/platform.h"
#include "target/m16c.h"

class OptionsTest : public ::testing::Test {
   protected:
    void SetUp() override {
        plat_setenv("VELKOPT", "");  // an empty value counts as none
        hooks = engine_hooks{};
        set_cc_option_tables(m16c_option_table, nullptr);
        set_cc_option_func(m16c_option);
        start_engine();
    }

    void TearDown() override {
        stop_engine();
        hooks = engine_hooks{};
    }

    // For tests that register other tables first.
    void restart_engine() {
        stop_engine();
        start_engine();
    }

    // Hands the words over as the command line after the program name and
    // processes them as classify_inputs would. Every word that option
    // processing does not consume must itself be an option.
    void feed(const std::vector<std::string>& words) {
        words_ = words;
        words_.insert(words_.begin(), "velk");
        vector_.clear();
        for (std::string& word : words_) vector_.push_back(word.data());
        vector_.push_back(nullptr);
        arguments_prepare(static_cast<int>(words_.size()), vector_.data());
        while (const char* argument = next_argument()) {
            ASSERT_EQ(argument[0], '-') << "left over as an input: " << argument;
            process_option(argument);
        }
    }

    static std::vector<std::string> texts(const strlist* list) {
        std::vector<std::string> result;
        for (uint32_t i = 0; i < strlist_count(list); ++i) {
            result.push_back(text(static_cast<const dstring*>(strlist_get(list, i))));
        }
        return result;
    }

    // "(none)" for a setting that was never given.
    static std::string text(const dstring* ds) {
        return ds ? std::string(ds->start, ds->end) : std::string("(none)");
    }

   private:
    static void start_engine() {
        eng = engine_state{};
        build_option_list();
        eng.inst_dir = dstring_new("Template.dir");
        engine_create_lists();
    }

    static void stop_engine() {
        engine_release_lists();
        for (dstring* setting : {eng.memory_model, eng.output_file, eng.inst_dir, eng.inst_file}) {
            dstring_free(setting);
        }
        eng = engine_state{};
    }

    std::vector<std::string> words_;
    std::vector<char*> vector_;
};
