// The settings that the engine's own options leave behind.
#include "tests/unit/engine/options_fixture.h"

namespace {

using words = std::vector<std::string>;

TEST_F(OptionsTest, OutputNameForms) {
    struct output_case {
        words args;
        const char* output;
    };
    const output_case cases[] = {
        {{"-ofile.out"}, "file.out"},
        {{"-o", "file.out"}, "file.out"},
        {{"--output=x.out"}, "x.out"},
        {{"--output", "x.out"}, "x.out"},
        {{"-o=x"}, "=x"},  // "=" is special only for names beginning with "--"
        {{"-o", "a.out", "-ob.out"}, "a.out"},
        {{"--output", "a.out", "-o", "b.out"}, "a.out"},
        {{"-oa.out", "--output=b.out"}, "a.out"},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.args.front());
        // The first output name given is kept, so without a fresh engine each later case would
        // still read file.out from the first.
        restart_engine();
        feed(c.args);
        EXPECT_EQ(text(eng.output_file), c.output);
    }
}

TEST_F(OptionsTest, MemoryModelAndMapFile) {
    feed({"-M"});
    EXPECT_EQ(eng.make_map, 1);
    EXPECT_EQ(text(eng.memory_model), "(none)");

    // Only the first model, l, is kept as the setting, yet both options are recorded. The earlier
    // -M set no model, so it does not block -Ml, and it is not in the record either.
    feed({"-Ml", "-Ms"});
    EXPECT_EQ(text(eng.memory_model), "l");
    EXPECT_EQ(texts(eng.recompile_opts), (words{"-Ml", "-Ms"}));
}

TEST_F(OptionsTest, LibraryVariantOnlyWithoutValue) {
    // Has to come before -F: nothing here sets lib_variant_s back to 0, so afterwards a wrong
    // effect of -Fx would be hidden.
    feed({"-Fx"});
    EXPECT_EQ(eng.lib_variant_s, 0);
    feed({"-F"});
    EXPECT_EQ(eng.lib_variant_s, 1);
}

TEST_F(OptionsTest, PreprocessModes) {
    struct mode_case {
        words args;
        int mode;
    };
    // The letters add to a base of 1: m adds 2 and l adds 4, so -Eml is 7. When two options are
    // given, the later one replaces the mode instead of adding bits: 7 followed by -E gives 1.
    const mode_case cases[] = {
        {{"-E"}, 1},           {{"-Em"}, 3},
        {{"-El"}, 5},          {{"-Eml"}, 7},
        {{"--preprocess"}, 1}, {{"--dependencies"}, 3},
        {{"-Eml", "-E"}, 1},   {{"--dependencies", "-El"}, 5},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.args.front());
        restart_engine();
        feed(c.args);
        EXPECT_EQ(eng.preprocess_mode, c.mode);
    }
}

TEST_F(OptionsTest, LastFormatWins) {
    feed({"-ihex", "-srec"});
    EXPECT_EQ(eng.lc_format, LC_SREC);
    const std::pair<const char*, int> formats[] = {
        {"-f0", LC_TIOF},   {"-ieee", LC_IEEE}, {"-tiof", LC_TIOF}, {"-f1", LC_IEEE},
        {"-ihex", LC_IHEX}, {"-f2", LC_SREC},   {"-f3", LC_IHEX},
    };
    // No restart here: each option must override the format left by the one before. Neighbouring
    // entries differ in format, so an option that did nothing would fail.
    for (const auto& [option, format] : formats) {
        feed({option});
        EXPECT_EQ(eng.lc_format, format) << option;
    }
}

TEST_F(OptionsTest, Switches) {
    struct switch_case {
        const char* option;
        int engine_state::*setting;
        int value;
    };
    const switch_case cases[] = {
        {"-al", &engine_state::abs_list, 1},
        {"-c", &engine_state::stop_at_obj, 1},
        {"-cc", &engine_state::stop_at_ic, 1},
        {"-cs", &engine_state::stop_at_src, 1},
        {"-cl", &engine_state::stop_at_link, 1},
        {"-cm", &engine_state::force_munch, 1},
        {"-cp", &engine_state::force_prelink, 1},
        {"-c++", &engine_state::force_cxx, 1},
        {"-noc++", &engine_state::force_c, 1},
        {"-nolib", &engine_state::std_libs, 0},
        {"-tmp", &engine_state::keep_temps, 1},
        {"-v", &engine_state::verbose, 1},
        {"-wc++", &engine_state::cxx_warnings, 1},
        {"-err", &engine_state::error_files, 1},
        {"--remove_instantiation_flags", &engine_state::remove_inst_flags, 1},
        {"--prelink_local_only", &engine_state::prelink_local_only, 1},
        {"--prelink_copy_if_nonlocal", &engine_state::prelink_copy_if_nonlocal, 1},
    };
    for (const switch_case& c : cases) {
        restart_engine();
        const engine_state before = eng;
        feed({c.option});
        // Guards against a setting that already had the value: -nolib passes only if std_libs was
        // not 0 beforehand.
        EXPECT_NE(before.*c.setting, c.value) << c.option;
        EXPECT_EQ(eng.*c.setting, c.value) << c.option;
    }
}

TEST_F(OptionsTest, SwitchesWithTwoSettings) {
    feed({"-v0"});
    EXPECT_EQ(eng.verbose, 1);
    EXPECT_EQ(eng.dry_run, 1);
    restart_engine();
    feed({"--list_object_files"});
    EXPECT_EQ(eng.list_object_files, 1);
    EXPECT_EQ(eng.force_prelink, 1);
    restart_engine();
    // Must follow the restart, which resets eng. Starting from 1, the 0 below can only come from
    // -nomap.
    eng.make_map = 1;  // as the target registers it
    feed({"-nomap"});
    EXPECT_EQ(eng.make_map, 0);
}

TEST_F(OptionsTest, FirstOfEachPairCounts) {
    feed({"--exceptions", "--no_exceptions", "--no_auto_instantiation", "--auto_instantiation",
          "--no_one_instantiation_per_object", "--one_instantiation_per_object"});
    EXPECT_EQ(eng.cxx_exceptions, 1);
    EXPECT_EQ(eng.auto_instantiate, 0);
    EXPECT_EQ(eng.one_inst_per_obj, 0);

    // The opposite choices need a fresh engine, as the first ones would hold. Over both halves
    // each setting is seen as 1 and as 0, so a default alone cannot satisfy the test.
    restart_engine();
    feed({"--no_exceptions", "--exceptions", "--auto_instantiation",
          "--one_instantiation_per_object"});
    EXPECT_EQ(eng.cxx_exceptions, 0);
    EXPECT_EQ(eng.auto_instantiate, 1);
    EXPECT_EQ(eng.one_inst_per_obj, 1);
}

TEST_F(OptionsTest, InstantiationSettingsTakenOnce) {
    EXPECT_EQ(eng.instantiate_given, 0);
    feed({"--instantiation_dir", "d1", "--instantiation_dir=d2", "--instantiation_file=f1",
          "--instantiation_file", "f2", "--instantiate", "used"});
    EXPECT_EQ(text(eng.inst_dir), "d1");
    // inst_dir starts as Template.dir, so its pointer alone cannot tell a given directory from the
    // default; this flag does.
    EXPECT_EQ(eng.inst_dir_given, 1);
    EXPECT_EQ(text(eng.inst_file), "f1");
    EXPECT_EQ(eng.instantiate_given, 1);
}

// The engine's option hook sees every matching row with its value; a
// non-zero answer ends the search.
int g_hook_calls;
// Kept in globals because the hook is a plain function pointer and carries no state of its own;
// the test resets them before feeding.
words g_hook_seen;
int g_hook_stop_after;

int recording_hook(const option_entry* row, const char* value) {
    g_hook_seen.push_back(std::string(row->name) + "|" + value);
    // True on exactly one call. With a stop after 2, the third call returns 0 and the search for
    // -p runs on.
    return ++g_hook_calls == g_hook_stop_after;
}

TEST_F(OptionsTest, OptionHookSeesRowsAndCanEndSearch) {
    g_hook_calls = 0;
    g_hook_seen.clear();
    g_hook_stop_after = 2;
    set_cc_option_func(recording_hook);
    feed({"-DX", "-p", "4"});
    // -DX matched its C compiler row, then its assembler row, where the hook
    // ended the search; -p still went through.
    EXPECT_EQ(g_hook_seen, (words{"-D|X", "-D|X", "-p|4"}));
    EXPECT_EQ(texts(eng.c_opts), words{"-DX"});
    // Present although the hook answered non-zero at this row: the answer stops later rows, not
    // the one just matched. The C++ row comes after it, so cxx_opts stays empty.
    EXPECT_EQ(texts(eng.asm_opts), words{"-DX"});
    EXPECT_EQ(texts(eng.cxx_opts), words{});
    EXPECT_EQ(texts(eng.lc_opts), words{"-p4"});
}

}  // namespace
