// Engine state for option tests: the option list and the engine's lists as
// engine_init makes them, the target's table and option hook registered, and
// arguments handed to the engine's argument source as engine_main does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/arguments.h"
#include "engine/engine.h"
#include "engine/main_flow.h"
#include "engine/options.h"
#include "platform/platform.h"
#include "target/m16c.h"

class OptionsEngine : public ::testing::Test {
   protected:
    void SetUp() override {
        plat_setenv("VELKOPT", "");  // an empty value counts as none
        hooks = engine_hooks{};
        set_cc_option_tables(m16c_option_table, nullptr);
        set_cc_option_func(m16c_option);
        start_engine();
    }

    void TearDown() override {
        engine_reset();
        hooks = engine_hooks{};
    }

    // For tests that register other tables first.
    void restart_engine() { start_engine(); }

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
    // The part of engine_init that option processing needs.
    static void start_engine() {
        engine_reset();
        build_option_list();
        eng.inst_dir = dstring_new("Template.dir");
        engine_create_lists();
    }

    std::vector<std::string> words_;
    std::vector<char*> vector_;
};
