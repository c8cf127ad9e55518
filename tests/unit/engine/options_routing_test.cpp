// Which elements each tool list and the recompilation record hold after a
// given command line.
#include "tests/unit/engine/options_fixture.h"

namespace {

using words = std::vector<std::string>;

// A field left out is an empty list, and the test compares it all the same, so omitting one
// asserts that nothing arrives there. The fptrap_reaches_no_list row gives args alone and so
// expects ten empty lists.
struct routing_case {
    const char* name = nullptr;
    words args = {};
    words cc = {};      // both C compiler lists, c_opts and ic_opts
    // Expected after the cc words in c_opts, and absent from ic_opts: for -Cm30600 the first list
    // holds one element and the second none.
    words c_only = {};  // further elements of c_opts alone (from the target's hook)
    words cxx = {};
    words as = {};
    words link = {};
    words lc = {};
    words prelink = {};
    words lib = {};
    // Holds words as the record stores them, which can differ from both the input and the tool
    // lists: --define_macro=X is kept as two elements while cxx_opts gets -DX.
    words rec = {};
};

// Names the case in failure reports.
void PrintTo(const routing_case& c, std::ostream* out) {
    *out << c.name;
}

// Order counts within a list, as vectors compare element by element. In
// define_macro_values_against_first the second X equals the first recorded value and is dropped,
// while both Ys differ from it and are kept, which gives three pairs from four. Designated
// initializers must follow the order of the fields in routing_case.
const routing_case kCases[] = {
    {.name = "w_reaches_every_compiling_tool",
     .args = {"-w"},
     .cc = {"-w"},
     .cxx = {"-w"},
     .as = {"-w"},
     .link = {"-w0"},
     .lc = {"-w0"},
     .rec = {"-w"}},
    {.name = "g_gives_assembler_ghl", .args = {"-g"}, .cc = {"-g"}, .as = {"-ghl"}, .rec = {"-g"}},
    {.name = "define_attached",
     .args = {"-DX"},
     .cc = {"-DX"},
     .cxx = {"-DX"},
     .as = {"-DX"},
     .rec = {"-DX"}},
    {.name = "define_repeated_is_recorded_once",
     .args = {"-DX", "-DX"},
     .cc = {"-DX", "-DX"},
     .cxx = {"-DX", "-DX"},
     .as = {"-DX", "-DX"},
     .rec = {"-DX"}},
    {.name = "define_macro_separate",
     .args = {"--define_macro", "X"},
     .cxx = {"-DX"},
     .rec = {"--define_macro", "X"}},
    {.name = "define_macro_equals",
     .args = {"--define_macro=X"},
     .cxx = {"-DX"},
     .rec = {"--define_macro", "X"}},
    // Only the value after the first recorded --define_macro is compared.
    {.name = "define_macro_values_against_first",
     .args = {"--define_macro", "X", "--define_macro", "Y", "--define_macro", "X", "--define_macro",
              "Y"},
     .cxx = {"-DX", "-DY", "-DX", "-DY"},
     .rec = {"--define_macro", "X", "--define_macro", "Y", "--define_macro", "Y"}},
    {.name = "wcp_ends_search_before_wc",
     .args = {"-Wcp-xyz"},
     .cxx = {"-xyz"},
     .rec = {"-Wcp-xyz"}},
    {.name = "wc", .args = {"-Wc-xyz"}, .cc = {"-xyz"}, .rec = {"-Wc-xyz"}},
    {.name = "wa_takes_next_argument", .args = {"-Wa", "-x"}, .as = {"-x"}, .rec = {"-Wa-x"}},
    {.name = "w_rows_not_recorded",
     .args = {"-Wlk-m", "-Wlc-q", "-Wpl-z"},
     .link = {"-m"},
     .lc = {"-q"},
     .prelink = {"-z"}},
    {.name = "memory_model_recorded_only", .args = {"-Ml"}, .rec = {"-Ml"}},
    {.name = "F_forms", .args = {"-F", "-Fx"}, .cc = {"-F", "-Fx"}, .rec = {"-F", "-Fx"}},
    {.name = "fptrap_reaches_no_list", .args = {"-fptrap"}},
    {.name = "cpu_through_table_and_hook",
     .args = {"-Cm30600"},
     .c_only = {"-Cm30600"},
     .cxx = {"-Cm30600"},
     .as = {"-Cm30600"}},
    {.name = "locator_option_separate_value", .args = {"-p", "4"}, .lc = {"-p4"}},
    {.name = "target_values_separate",
     .args = {"-R", "1", "-m", "2", "-ivo", "3"},
     .cc = {"-R1", "-m2", "-ivo3"},
     .cxx = {"-ivo3"}},
    {.name = "target_values_attached",
     .args = {"-R1", "-m2", "-ivo3", "-p4"},
     .cc = {"-R1", "-m2", "-ivo3"},
     .cxx = {"-ivo3"},
     .lc = {"-p4"}},
    {.name = "S_forms", .args = {"-S", "-Sx"}, .cc = {"-S", "-Sx"}},
    {.name = "debug_variants",
     .args = {"-gf", "-gl", "-gn"},
     .cc = {"-gf", "-gl", "-gn"},
     .as = {"-g", "-g"}},
    {.name = "target_switches",
     .args = {"-T", "-h", "-t", "-Jn", "-Jf", "-Za", "-Zs", "-Zv", "-Zw", "-align_func",
              "-align_data"},
     .cc = {"-T", "-Jn", "-Jf", "-Za", "-Zs", "-Zv", "-Zw", "-align_func", "-align_data"},
     .as = {"-h", "-t"}},
    {.name = "accepted_without_effect", .args = {"-e", "--", "--no_preproc_only"}},
    {.name = "exceptions_then_no_exceptions",
     .args = {"--exceptions", "--no_exceptions"},
     .cxx = {"-x"},
     .rec = {"--exceptions"}},
    {.name = "no_exceptions_then_exceptions",
     .args = {"--no_exceptions", "--exceptions"},
     .cxx = {"--no_exceptions"},
     .rec = {"--no_exceptions"}},
    {.name = "auto_instantiation_first_counts",
     .args = {"--auto_instantiation", "--no_auto_instantiation", "--auto_instantiation"},
     .cxx = {"-T"},
     .rec = {"--auto_instantiation"}},
    {.name = "one_instantiation_pair_first_counts",
     .args = {"--no_one_instantiation_per_object", "--one_instantiation_per_object"},
     .rec = {"--no_one_instantiation_per_object"}},
    {.name = "instantiate_first_counts",
     .args = {"--instantiate", "used", "--instantiate=all"},
     .cxx = {"-tused"},
     .rec = {"--instantiate", "used"}},
    {.name = "A_forms",
     .args = {"-A", "-Ax"},
     .cc = {"-A", "-Ax"},
     .cxx = {"-A"},
     .rec = {"-A", "-Ax"}},
    {.name = "u_forms",
     .args = {"-u", "-usym"},
     .cc = {"-u"},
     .cxx = {"-u"},
     .link = {"-usym"},
     .rec = {"-u"}},
    {.name = "L_forms", .args = {"-L", "-Ldir"}, .link = {"-L", "-Ldir"}, .prelink = {"-Ldir"}},
    {.name = "libraries_in_lib_files", .args = {"-lfoo", "-lbar"}, .lib = {"-lfoo", "-lbar"}},
    {.name = "pair_values",
     .args = {"--pch_dir", "d", "--diag_error=12"},
     .cxx = {"--pch_dir", "d", "--diag_error", "12"},
     .rec = {"--pch_dir", "d", "--diag_error", "12"}},
    {.name = "pending_instantiations_passes_its_count",
     .args = {"--pending_instantiations", "5"},
     .cxx = {"--pending_instantiations", "5"},
     .rec = {"--pending_instantiations", "5"}},
    {.name = "H_forms", .args = {"-H", "x", "-Hy"}, .cc = {"-Hx", "-Hy"}, .rec = {"-Hx", "-Hy"}},
    // "-w" with text attached reaches the C compiler before the "-wc++" row ends the search.
    {.name = "wcxx", .args = {"-wc++"}, .cc = {"-wc++"}, .rec = {"-wc++"}},
    {.name = "front_end_short_names",
     .args = {"--comments", "--strict", "--timing", "--no_code_gen"},
     .cxx = {"-C", "-A", "-#", "-n"},
     .rec = {"--comments", "--strict", "--timing"}},
    {.name = "values_not_recorded",
     .args = {"--gen_c_file_name", "x.ic", "--definition_list_file", "d.lst", "-dlink.dsc"},
     .cxx = {"-ox.ic", "--definition_list_file", "d.lst"},
     .lc = {"-dlink.dsc"}},
    {.name = "engine_options_recorded",
     .args = {"-tmp", "-c++", "-err", "-noc++", "-v", "-c"},
     .rec = {"-tmp", "-c++", "-err", "-noc++"}},
    {.name = "front_end_switches_recorded_once",
     .args = {"--rtti", "--no_rtti", "--rtti", "--variadic_macros"},
     .cxx = {"--rtti", "--no_rtti", "--rtti", "--variadic_macros"},
     .rec = {"--rtti", "--no_rtti", "--variadic_macros"}},
    {.name = "suppress_instantiation_flags",
     .args = {"--suppress_instantiation_flags"},
     .cxx = {"--suppress_instantiation_flags"}},
    {.name = "output_values_consumed", .args = {"-o", "a.out", "--output", "b.out"}},
};

// Each row of kCases becomes a test with its own SetUp and TearDown, so what one row puts into the
// lists cannot reach the next.
class OptionRoutingTest : public OptionsTest, public ::testing::WithParamInterface<routing_case> {};

TEST_P(OptionRoutingTest, ListsHoldTheRoutedElements) {
    const routing_case& c = GetParam();
    // A failed ASSERT_EQ inside feed returns from feed alone, so the comparisons below still run
    // and show how far the words got.
    feed(c.args);
    words c_opts = c.cc;
    c_opts.insert(c_opts.end(), c.c_only.begin(), c.c_only.end());
    EXPECT_EQ(texts(eng.c_opts), c_opts) << "c_opts";
    EXPECT_EQ(texts(eng.ic_opts), c.cc) << "ic_opts";
    EXPECT_EQ(texts(eng.cxx_opts), c.cxx) << "cxx_opts";
    EXPECT_EQ(texts(eng.asm_opts), c.as) << "asm_opts";
    EXPECT_EQ(texts(eng.link_opts), c.link) << "link_opts";
    EXPECT_EQ(texts(eng.lc_opts), c.lc) << "lc_opts";
    EXPECT_EQ(texts(eng.prelink_opts), c.prelink) << "prelink_opts";
    EXPECT_EQ(texts(eng.munch_opts), words{}) << "munch_opts";
    EXPECT_EQ(texts(eng.lib_files), c.lib) << "lib_files";
    EXPECT_EQ(texts(eng.recompile_opts), c.rec) << "recompile_opts";
}

INSTANTIATE_TEST_SUITE_P(Options, OptionRoutingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<routing_case>& info) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores, so a new row must have a name that fits.
                             return std::string(info.param.name);
                         });

// No target option is written into the recompilation command.
TEST_F(OptionsTest, TargetOptionsAreNeverRecorded) {
    // The engine is not restarted between rows, so the lists gather the effects of the whole table
    // and one check at the end covers every row. The row with a null name ends the table.
    for (const option_entry* row = m16c_option_table; row->name; ++row) {
        // A row with attached-only values does not match its bare name, and one that takes either
        // form would look for a next word and end the process with E 021, as -p alone does. The
        // appended x avoids both: a row named -R is fed as -Rx.
        const bool needs_value = (row->flags & OPT_ARG_ATTACHED) != 0;  // attached or either
        feed({needs_value ? std::string(row->name) + "x" : std::string(row->name)});
    }
    // Shows that options really were routed, so the empty record below is not just the result of
    // nothing having been processed.
    EXPECT_GT(strlist_count(eng.c_opts), 0u);
    EXPECT_EQ(texts(eng.recompile_opts), words{});
}

// The duplicate check sees what other parts of the engine append to
// recompile_opts, and starts afresh with a new list.
TEST_F(OptionsTest, DuplicateCheckFollowsTheList) {
    feed({"-DX"});
    // Goes around process_option, so the duplicate check must notice an element it did not add
    // itself. The dstring is released with the list in the strlist_destroy call below.
    strlist_add(eng.recompile_opts, dstring_new("-DY"));
    feed({"-DY", "-DZ", "-DX"});
    EXPECT_EQ(texts(eng.recompile_opts), (words{"-DX", "-DY", "-DZ"}));

    strlist_destroy(eng.recompile_opts, strlist_release_dstring);
    // The new list may be given the address of the old one, so an unchanged pointer does not prove
    // an unchanged list. -DZ was in the old record and must be entered again here.
    eng.recompile_opts = strlist_new(10);
    feed({"-DZ"});
    EXPECT_EQ(texts(eng.recompile_opts), (words{"-DZ"}));
}

// Thousands of options, each given twice, and a value option repeated: the
// record keeps each once, in first-seen order, as its index grows many
// times over.
TEST_F(OptionsTest, DuplicateCheckHoldsForThousandsOfOptions) {
    words args, wanted;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3000; ++i) args.push_back("-DM" + std::to_string(i));
    }
    for (int i = 0; i < 3000; ++i) wanted.push_back("-DM" + std::to_string(i));
    // A repeat with the same value is dropped, one with another value kept.
    args.insert(args.begin() + 10, {"--define_macro", "A"});
    // Counted from the end, this lands in the second round, just before -DM2980; the value equals
    // the first recorded one, so the pair leaves no trace in wanted.
    args.insert(args.end() - 20, {"--define_macro", "A"});
    // Lands before -DM2990. B differs from A, the value it is compared with, so both words are
    // recorded.
    args.insert(args.end() - 10, {"--define_macro", "B"});
    // Same offset as in args: the first ten words, -DM0 to -DM9, precede the pair in both.
    wanted.insert(wanted.begin() + 10, {"--define_macro", "A"});
    // B goes last though ten -DM words follow it in args, because those are repeats by then. The
    // record ends with 3000 + 2 + 2 = 3004 elements.
    wanted.insert(wanted.end(), {"--define_macro", "B"});
    feed(args);
    EXPECT_EQ(texts(eng.recompile_opts), wanted);
}

}  // namespace
