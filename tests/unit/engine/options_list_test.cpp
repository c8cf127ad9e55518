// The search order of option_list.
#include <algorithm>

#include "engine/option_tables.h"
#include "tests/unit/engine/options_fixture.h"

namespace {

using words = std::vector<std::string>;

std::vector<const option_entry*> rows_of(const option_entry* table) {
    std::vector<const option_entry*> rows;
    for (const option_entry* row = table; row->name; ++row) rows.push_back(row);
    return rows;
}

std::vector<const option_entry*> listed_rows() {
    std::vector<const option_entry*> rows;
    for (uint32_t i = 0; i < strlist_count(eng.option_list); ++i) {
        rows.push_back(static_cast<const option_entry*>(strlist_get(eng.option_list, i)));
    }
    return rows;
}

TEST_F(OptionsTest, SearchOrder) {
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
TEST_F(OptionsTest, SecondTargetTableSearchedLast) {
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

// Without target tables the engine's own rows stand alone.
TEST_F(OptionsTest, NoTargetTable) {
    set_cc_option_tables(nullptr, nullptr);
    restart_engine();
    EXPECT_EQ(listed_rows().size(), 6u + 8u + 208u + rows_of(engine_added_options).size());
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
TEST_F(OptionsTest, AddedOptionsCollideWithNoRow) {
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
TEST_F(OptionsTest, EveryEngineRowHasItsReactionAndEveryReactionItsRow) {
    std::vector<int> rows_per_reaction(REACT_COUNT, 0);
    words accepted_only;
    for (const option_entry* row : listed_rows()) {
        const engine_reaction reaction = reaction_of(row);
        SCOPED_TRACE(row->name);
        ASSERT_LT(reaction, REACT_COUNT);
        if (reaction != REACT_NONE) {
            EXPECT_TRUE(row->flags & OPT_ENGINE) << "a reaction without OPT_ENGINE is never reached";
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
TEST_F(OptionsTest, ReactionsFollowTheRowNotTheName) {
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

}  // namespace
