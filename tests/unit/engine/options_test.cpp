// Option processing: the search list and its tables, the routing of each
// option to the tool lists and the recompilation record, the settings the
// engine takes from its own options, and the options that end the run.
#include <algorithm>

#include "engine/option_tables.h"
#include "engine/tool_kinds.h"
#include "tests/unit/engine/options_fixture.h"

namespace {

using words = std::vector<std::string>;

// ---- the search list --------------------------------------------------------
// The search order of the search list.
std::vector<const option_entry*> rows_of(const option_entry* table) {
    std::vector<const option_entry*> rows;
    for (const option_entry* row = table; row->name; ++row) rows.push_back(row);
    return rows;
}

std::vector<const option_entry*> listed_rows() {
    std::vector<const option_entry*> rows;
    for (const option_block& block : eng.option_search.blocks) {
        for (uint32_t i = 0; i < block.count; ++i) rows.push_back(&block.rows[i]);
    }
    return rows;
}

TEST_F(OptionsEngine, search_order) {
    std::vector<const option_entry*> expected;
    std::vector<const option_entry*> w_rows = rows_of(engine_w_options);
    std::sort(w_rows.begin(), w_rows.end(), [](const option_entry* a, const option_entry* b) {
        return std::string(a->name) > std::string(b->name);
    });
    for (const auto* table :
         {m16c_option_table, engine_format_options, engine_main_options, engine_added_options}) {
        std::vector<const option_entry*> rows = rows_of(table);
        expected.insert(expected.end(), rows.begin(), rows.end());
    }
    expected.insert(expected.begin(), w_rows.begin(), w_rows.end());

    std::vector<const option_entry*> listed = listed_rows();
    ASSERT_EQ(listed.size(), 6u + 24u + 8u + 208u + rows_of(engine_added_options).size());
    EXPECT_EQ(listed, expected);
    words first_names;
    for (size_t i = 0; i < 6; ++i) first_names.push_back(listed[i]->name);
    EXPECT_EQ(first_names, (words{"-Wpl", "-Wlk", "-Wlc", "-Wcp", "-Wc", "-Wa"}));
}

// Rows of a second target table come last: after the main table's rows of
// the same name, and sharing the value the option already fetched.
TEST_F(OptionsEngine, second_target_table_searched_last) {
    static const option_entry second[] = {
        {"-w", "-wlast", OPT_LINK},
        {"-p", nullptr, OPT_GLUE | OPT_ARG_EITHER | OPT_LINK},
        {nullptr, nullptr, 0},
    };
    set_cc_option_tables(m16c_option_table, second);
    restart_engine();
    EXPECT_EQ(listed_rows().back(), &second[1]);

    feed({"-w", "-p", "4", "-v"});
    EXPECT_EQ(texts(eng.link_opts), (words{"-w0", "-wlast", "-p4"}));
    EXPECT_EQ(texts(eng.lc_opts), (words{"-w0", "-p4"}));
    EXPECT_EQ(eng.verbose, 1);
}

// Each block's groups hold exactly its rows whose names have the group's
// second character, in the block's order: the engine's groups are made when
// the program is compiled, and must not drift from the tables.
TEST_F(OptionsEngine, every_group_holds_the_rows_of_its_second_character_in_search_order) {
    static const option_entry second[] = {
        {"-w", "-wlast", OPT_LINK},
        {"", nullptr, OPT_LINK},
        {"-Wx", nullptr, OPT_LINK},
        {nullptr, nullptr, 0},
    };
    set_cc_option_tables(m16c_option_table, second);
    restart_engine();
    for (const option_block& block : eng.option_search.blocks) {
        ASSERT_GT(block.count, 0u);
        EXPECT_EQ(block.group_start[0], 0u);
        EXPECT_EQ(block.group_start[OPTION_GROUPS], block.count);
        for (std::size_t group = 0; group < OPTION_GROUPS; ++group) {
            std::vector<uint32_t> expected;
            for (uint32_t i = 0; i < block.count; ++i) {
                const std::string name = block.rows[i].name;
                const auto second_char = static_cast<unsigned char>(name.size() > 1 ? name[1] : 0);
                if (second_char == group) expected.push_back(i);
            }
            const std::vector<uint32_t> grouped(block.grouped + block.group_start[group],
                                                block.grouped + block.group_start[group + 1]);
            EXPECT_EQ(grouped, expected) << "group " << group;
        }
    }
}

// Without target tables the engine's own rows stand alone.
TEST_F(OptionsEngine, no_target_table) {
    set_cc_option_tables(nullptr, nullptr);
    restart_engine();
    EXPECT_EQ(listed_rows().size(), 6u + 8u + 208u + rows_of(engine_added_options).size());
}

// Every flag of a row that names tools is the route of a tool kind: a row
// whose flag reaches no tool's list would drop its option silently.
TEST_F(OptionsEngine, every_tool_flag_of_a_row_is_a_tool_kinds_route) {
    uint32_t routed = 0;
    for (const tool_kind& kind : tool_kinds) routed |= kind.route;
    const uint32_t not_tools = OPT_ENGINE | OPT_FILE_VALUE | OPT_REACTION_MASK | OPT_RECOMPILE |
                               OPT_ARG_MASK | OPT_GLUE | OPT_PAIR | OPT_FINAL;
    for (const option_entry* row : listed_rows()) {
        EXPECT_EQ(row->flags & ~(routed | not_tools), 0u) << row->name;
    }
}

// Whether the row takes the argument, by the rules of the search: its name
// is a prefix of the argument and what follows fits its value form.
bool row_takes(const option_entry* row, const std::string& argument) {
    std::string name = row->name;
    if (argument.compare(0, name.size(), name) != 0) return false;
    std::string rest = argument.substr(name.size());
    switch (row->flags & OPT_ARG_MASK) {
        case OPT_ARG_NONE:
            return rest.empty();
        case OPT_ARG_ATTACHED:
            return !rest.empty();
        case OPT_ARG_SEPARATE:
            return rest.empty() || (rest[0] == '=' && name.compare(0, 2, "--") == 0);
        default:
            return true;
    }
}

// The options this program adds leave every other option as it was: no row
// of the shared tables takes an added option in any of its forms, and no
// added row takes an option of theirs.
TEST_F(OptionsEngine, added_options_collide_with_no_row) {
    std::vector<const option_entry*> added = rows_of(engine_added_options);
    ASSERT_FALSE(added.empty());
    for (const option_entry* row : listed_rows()) {
        if (std::find(added.begin(), added.end(), row) != added.end()) continue;
        for (const option_entry* mine : added) {
            SCOPED_TRACE(std::string(mine->name) + " against " + row->name);
            std::string name = mine->name;
            for (const std::string& form : {name, name + "=x", name + "x"}) {
                EXPECT_FALSE(row_takes(row, form)) << form;
            }
            std::string theirs = row->name;
            for (const std::string& form : {theirs, theirs + "=x", theirs + "x"}) {
                EXPECT_FALSE(row_takes(mine, form)) << form;
            }
        }
    }
}

// Every row of the search list that the engine reacts to names a reaction the
// engine has, and every reaction the engine has is named by a row: a row that
// lost its reaction, or a reaction no row reaches any more, fails here. The
// rows the engine only accepts are exactly the target's and the two accepted
// for compatibility.
TEST_F(OptionsEngine, every_engine_row_has_its_reaction_and_every_reaction_its_row) {
    std::vector<int> rows_per_reaction(REACT_COUNT, 0);
    words accepted_only;
    for (const option_entry* row : listed_rows()) {
        const engine_reaction reaction = reaction_of(row);
        SCOPED_TRACE(row->name);
        ASSERT_LT(reaction, REACT_COUNT);
        if (reaction != REACT_NONE) {
            EXPECT_TRUE(row->flags & OPT_ENGINE)
                << "a reaction without OPT_ENGINE is never reached";
            EXPECT_TRUE(engine_reaction_handled(reaction));
            ++rows_per_reaction[reaction];
        } else if (row->flags & OPT_ENGINE) {
            accepted_only.push_back(row->name);
        }
    }
    for (uint32_t reaction = REACT_NONE + 1; reaction < REACT_COUNT; ++reaction) {
        EXPECT_TRUE(engine_reaction_handled(static_cast<engine_reaction>(reaction))) << reaction;
        EXPECT_GT(rows_per_reaction[reaction], 0) << "reaction " << reaction << " has no row";
    }
    EXPECT_FALSE(engine_reaction_handled(REACT_NONE));
    std::sort(accepted_only.begin(), accepted_only.end());
    EXPECT_EQ(accepted_only, (words{"--no_definition_list_file", "--suppress_instantiation_flags",
                                    "-C", "-fptrap"}));
}

// A row reaches its reaction whatever it is called: a renamed row still
// sets what its reaction sets.
TEST_F(OptionsEngine, reactions_follow_the_row_not_the_name) {
    static const option_entry renamed[] = {
        {"-keep-temporaries", nullptr, reacts(REACT_KEEP_TEMPS)},
        {"-show-only", nullptr, reacts(REACT_SHOW_ONLY)},
        {nullptr, nullptr, 0},
    };
    set_cc_option_tables(renamed, nullptr);
    restart_engine();
    feed({"-keep-temporaries", "-show-only"});
    EXPECT_EQ(eng.keep_temps, 1);
    EXPECT_EQ(eng.verbose, 1);
    EXPECT_EQ(eng.dry_run, 1);
}

// ---- routing to the tool lists and the recompilation record -----------------
// Which elements each tool list and the recompilation record hold after a
// given command line.
struct routing_case {
    const char* name = nullptr;
    words args = {};
    words cc = {};      // both C compiler lists, c_opts and ic_opts
    words c_only = {};  // further elements of c_opts alone (from the target's hook)
    words cxx = {};
    words as = {};
    words link = {};
    words lc = {};
    words prelink = {};
    words lib = {};
    words rec = {};
};

// Names the case in failure reports.
void PrintTo(const routing_case& c, std::ostream* out) {
    *out << c.name;
}

const routing_case routing_cases[] = {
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

class OptionRouting : public OptionsEngine, public ::testing::WithParamInterface<routing_case> {};

TEST_P(OptionRouting, lists_hold_the_routed_elements) {
    const routing_case& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(options, OptionRouting, ::testing::ValuesIn(routing_cases),
                         [](const ::testing::TestParamInfo<routing_case>& info) {
                             return std::string(info.param.name);
                         });

// No target option is written into the recompilation command.
TEST_F(OptionsEngine, target_options_are_never_recorded) {
    for (const option_entry* row = m16c_option_table; row->name; ++row) {
        const bool needs_value = (row->flags & OPT_ARG_ATTACHED) != 0;  // attached or either
        feed({needs_value ? std::string(row->name) + "x" : std::string(row->name)});
    }
    EXPECT_GT(strlist_count(eng.c_opts), 0u);
    EXPECT_EQ(texts(eng.recompile_opts), words{});
}

// The duplicate check sees what other parts of the engine append to
// recompile_opts, and starts afresh with a new list.
TEST_F(OptionsEngine, duplicate_check_follows_the_list) {
    feed({"-DX"});
    strlist_add(eng.recompile_opts, dstring_new("-DY"));
    feed({"-DY", "-DZ", "-DX"});
    EXPECT_EQ(texts(eng.recompile_opts), (words{"-DX", "-DY", "-DZ"}));

    // The record shares the words of the tool lists but -DY, the test's own.
    dstring_free(static_cast<dstring*>(strlist_get(eng.recompile_opts, 1)));
    strlist_free(eng.recompile_opts);
    eng.recompile_opts = strlist_new(10);
    feed({"-DZ"});
    EXPECT_EQ(texts(eng.recompile_opts), (words{"-DZ"}));
}

// Thousands of options, each given twice, and a value option repeated: the
// record keeps each once, in first-seen order, as its index grows many
// times over.
TEST_F(OptionsEngine, duplicate_check_holds_for_thousands_of_options) {
    words args, wanted;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3000; ++i) args.push_back("-DM" + std::to_string(i));
    }
    for (int i = 0; i < 3000; ++i) wanted.push_back("-DM" + std::to_string(i));
    // A repeat with the same value is dropped, one with another value kept.
    args.insert(args.begin() + 10, {"--define_macro", "A"});
    args.insert(args.end() - 20, {"--define_macro", "A"});
    args.insert(args.end() - 10, {"--define_macro", "B"});
    wanted.insert(wanted.begin() + 10, {"--define_macro", "A"});
    wanted.insert(wanted.end(), {"--define_macro", "B"});
    feed(args);
    EXPECT_EQ(texts(eng.recompile_opts), wanted);
}

// ---- settings ---------------------------------------------------------------
// The settings that the engine's own options leave behind.
TEST_F(OptionsEngine, output_name_forms) {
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
        restart_engine();
        feed(c.args);
        EXPECT_EQ(text(eng.output_file), c.output);
    }
}

TEST_F(OptionsEngine, memory_model_and_map_file) {
    feed({"-M"});
    EXPECT_EQ(eng.make_map, 1);
    EXPECT_EQ(text(eng.memory_model), "(none)");

    feed({"-Ml", "-Ms"});
    EXPECT_EQ(text(eng.memory_model), "l");
    EXPECT_EQ(texts(eng.recompile_opts), (words{"-Ml", "-Ms"}));
}

TEST_F(OptionsEngine, library_variant_only_without_value) {
    feed({"-Fx"});
    EXPECT_EQ(eng.lib_variant_s, 0);
    feed({"-F"});
    EXPECT_EQ(eng.lib_variant_s, 1);
}

TEST_F(OptionsEngine, preprocess_modes) {
    struct mode_case {
        words args;
        int mode;
    };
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

TEST_F(OptionsEngine, last_format_wins) {
    feed({"-ihex", "-srec"});
    EXPECT_EQ(eng.lc_format, LC_SREC);
    const std::pair<const char*, int> formats[] = {
        {"-f0", LC_TIOF},   {"-ieee", LC_IEEE}, {"-tiof", LC_TIOF}, {"-f1", LC_IEEE},
        {"-ihex", LC_IHEX}, {"-f2", LC_SREC},   {"-f3", LC_IHEX},
    };
    for (const auto& [option, format] : formats) {
        feed({option});
        EXPECT_EQ(eng.lc_format, format) << option;
    }
}

TEST_F(OptionsEngine, switches) {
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
        EXPECT_NE(before.*c.setting, c.value) << c.option;
        EXPECT_EQ(eng.*c.setting, c.value) << c.option;
    }
}

TEST_F(OptionsEngine, switches_with_two_settings) {
    feed({"-v0"});
    EXPECT_EQ(eng.verbose, 1);
    EXPECT_EQ(eng.dry_run, 1);
    restart_engine();
    feed({"--list_object_files"});
    EXPECT_EQ(eng.list_object_files, 1);
    EXPECT_EQ(eng.force_prelink, 1);
    restart_engine();
    eng.make_map = 1;  // as the target registers it
    feed({"-nomap"});
    EXPECT_EQ(eng.make_map, 0);
}

TEST_F(OptionsEngine, first_of_each_pair_counts) {
    feed({"--exceptions", "--no_exceptions", "--no_auto_instantiation", "--auto_instantiation",
          "--no_one_instantiation_per_object", "--one_instantiation_per_object"});
    EXPECT_EQ(eng.cxx_exceptions, 1);
    EXPECT_EQ(eng.auto_instantiate, 0);
    EXPECT_EQ(eng.one_inst_per_obj, 0);

    restart_engine();
    feed({"--no_exceptions", "--exceptions", "--auto_instantiation",
          "--one_instantiation_per_object"});
    EXPECT_EQ(eng.cxx_exceptions, 0);
    EXPECT_EQ(eng.auto_instantiate, 1);
    EXPECT_EQ(eng.one_inst_per_obj, 1);
}

TEST_F(OptionsEngine, instantiation_settings_taken_once) {
    EXPECT_EQ(eng.instantiate_given, 0);
    feed({"--instantiation_dir", "d1", "--instantiation_dir=d2", "--instantiation_file=f1",
          "--instantiation_file", "f2", "--instantiate", "used"});
    EXPECT_EQ(text(eng.inst_dir), "d1");
    EXPECT_EQ(eng.inst_dir_given, 1);
    EXPECT_EQ(text(eng.inst_file), "f1");
    EXPECT_EQ(eng.instantiate_given, 1);
}

// The engine's option hook sees every matching row with its value; a
// non-zero answer ends the search.
int g_hook_calls;
words g_hook_seen;
int g_hook_stop_after;

int recording_hook(const option_entry* row, const char* value) {
    g_hook_seen.push_back(std::string(row->name) + "|" + value);
    return ++g_hook_calls == g_hook_stop_after;
}

TEST_F(OptionsEngine, option_hook_sees_rows_and_can_end_search) {
    g_hook_calls = 0;
    g_hook_seen.clear();
    g_hook_stop_after = 2;
    set_cc_option_func(recording_hook);
    feed({"-DX", "-p", "4"});
    // -DX matched its C compiler row, then its assembler row, where the hook
    // ended the search; -p still went through.
    EXPECT_EQ(g_hook_seen, (words{"-D|X", "-D|X", "-p|4"}));
    EXPECT_EQ(texts(eng.c_opts), words{"-DX"});
    EXPECT_EQ(texts(eng.asm_opts), words{"-DX"});
    EXPECT_EQ(texts(eng.cxx_opts), words{});
    EXPECT_EQ(texts(eng.lc_opts), words{"-p4"});
}

// ---- options that end the run -----------------------------------------------
// Options that end the run: a value missing at the end of the arguments,
// and options that match no row.
using OptionsExitDeathTest = OptionsEngine;

struct error_case {
    std::vector<std::string> args;
    const char* line;  // the whole error stream
};

TEST_F(OptionsExitDeathTest, reports_and_exits_with_status_1) {
    const error_case cases[] = {
        {{"-o"}, "velk: E 021: missing argument for option: -o\n"},
        {{"-Wa"}, "velk: E 021: missing argument for option: -Wa\n"},
        {{"--output"}, "velk: E 021: missing argument for option: --output\n"},
        {{"-p"}, "velk: E 021: missing argument for option: -p\n"},
        {{"-DX", "--define_macro"}, "velk: E 021: missing argument for option: --define_macro\n"},
        {{"-xyz"}, "velk: E 022: unrecognized command line option: -xyz\n"},
        {{"-"}, "velk: E 022: unrecognized command line option: -\n"},
        {{"-D"}, "velk: E 022: unrecognized command line option: -D\n"},
        {{"-C"}, "velk: E 022: unrecognized command line option: -C\n"},
        {{"-r"}, "velk: E 022: unrecognized command line option: -r\n"},
        {{"-fptrapx"}, "velk: E 022: unrecognized command line option: -fptrapx\n"},
        {{"--outputx"}, "velk: E 022: unrecognized command line option: --outputx\n"},
        {{"-o=x", "-W"}, "velk: E 022: unrecognized command line option: -W\n"},
        {{"-Ex"}, "velk: E 022: unrecognized command line option: -E\n"},
        {{"-Emx"}, "velk: E 022: unrecognized command line option: -E\n"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EXIT(feed(c.args), ::testing::ExitedWithCode(1),
                    ::testing::Matcher<const std::string&>(std::string(c.line)));
    }
}

}  // namespace
