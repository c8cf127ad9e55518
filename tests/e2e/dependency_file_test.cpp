// --dependency_file: a make rule per source from the tools' own
// make-dependencies mode, its target the file velk made from the source.
// The dependency file is a text file (on Windows its lines end in CR LF).
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using DependencyFile = E2eFixture;

// The stand-ins' rule for a source, its target replaced, on one line.
std::string rule(const std::string& target, const std::string& source, const std::string& tool) {
    return target + ": " + source + " my\\ header.h C:\\inc\\" + tool + ".h\n";
}

// The empty rules of the stand-ins' headers, each once, after the rules.
std::string header_rules(const words& tools) {
    std::string rules = "\nmy\\ header.h:\n";
    for (const std::string& tool : tools) rules += "\nC:\\inc\\" + tool + ".h:\n";
    return rules;
}

TEST_F(DependencyFile, EachSourceGetsItsToolsRuleNamingItsObject) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "b.cpp", "int b;\n");
    e2e_write_file(box, "c.s", "c:\n");
    e2e_result r =
        e2e_velk(box, {"-c", "-Iinc", "--dependency_file", "deps.d", "a.c", "b.cpp", "c.s"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // After each chain that compiled, its first tool once more in the
    // make-dependencies mode; the assembler has none.
    ASSERT_EQ(e2e_tool_sequence(r),
              (words{"fenk", "balk", "tursk", "fenk", "balk", "tursk", "balk", "tursk"}));
    const words& front_end = r.records[0].words;
    const words& front_end_deps = r.records[3].words;
    const std::string listing = word_after(front_end_deps, "-o");
    EXPECT_TRUE(e2e_is_temp_name(listing, box.tmp_dir, ".dep")) << listing;
    words expected(front_end.begin(), front_end.end() - 3);
    expected.insert(expected.end(), {"-M", "-o", listing, "b.cpp"});
    EXPECT_EQ(front_end_deps, expected);

    const words& compiler = r.records[4].words;
    const words& compiler_deps = r.records[6].words;
    // "-w": a build with C++ sources silences the C compiler.
    EXPECT_EQ(compiler_deps, (words{"-e", "-Iinc", "-Ms", "-Em", "-w", "-o",
                                    word_after(compiler_deps, "-o"), "a.c"}));
    EXPECT_FALSE(has_word(compiler, "-Em"));

    EXPECT_EQ(e2e_read_text(box, "deps.d"), rule("b.obj", "b.cpp", "fenk") +
                                                rule("a.obj", "a.c", "balk") + "c.obj: c.s\n" +
                                                header_rules({"fenk", "balk"}));
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

// The target is the product where the chain ends, in make's spelling.
TEST_F(DependencyFile, TargetIsTheFileTheChainLeaves) {
    struct target_case {
        words args;
        std::string rules;
    };
    const target_case cases[] = {
        {{"-c", "-o", "out/my $obj#1.obj", "a.c"},
         rule("out/my\\ $$obj\\#1.obj", "a.c", "balk") + header_rules({"balk"})},
        {{"-cs", "a.c"}, rule("a.src", "a.c", "balk") + header_rules({"balk"})},
        {{"-cc", "b.cpp", "a.c"}, rule("b.ic", "b.cpp", "fenk") + header_rules({"fenk"})},
        {{"-cs", "-o", "x.src", "b.cpp"}, rule("x.src", "b.cpp", "fenk") + header_rules({"fenk"})},
        {{"-c", "sub/c.s"}, "c.obj: sub/c.s\n"},
    };
    for (const target_case& each : cases) {
        SCOPED_TRACE(each.args[1]);
        ASSERT_TRUE(fresh_sandbox(&box, "deps"));
        e2e_write_file(box, "a.c", "int a;\n");
        e2e_write_file(box, "b.cpp", "int b;\n");
        e2e_write_file(box, "sub/c.s", "c:\n");
        e2e_make_dir(box, "out");
        words args = each.args;
        args.insert(args.begin(), "--dependency_file=deps.d");
        e2e_result r = e2e_velk(box, args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(e2e_read_text(box, "deps.d"), each.rules);
    }
}

// The first name counts; a source that fails gets no rule and the others
// still do; a dry run and -E write nothing; the option wants its value.
TEST_F(DependencyFile, FirstNameFailuresDryRunsAndMissingValue) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "bad.c", "int b;\n");
    e2e_result r = run_with_env(
        box, {"-c", "--dependency_file", "first.d", "bad.c", "--dependency_file=second.d", "a.c"},
        {e2e_set("VELK_STANDIN_FAIL", "balk:bad.c=1")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(e2e_read_text(box, "first.d"), rule("a.obj", "a.c", "balk") + header_rules({"balk"}));
    EXPECT_FALSE(e2e_file_exists(box, "second.d"));

    for (const char* stop : {"-v0", "-E"}) {
        SCOPED_TRACE(stop);
        e2e_result quiet = e2e_velk(box, {stop, "--dependency_file", "none.d", "a.c"});
        EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
        EXPECT_FALSE(e2e_file_exists(box, "none.d"));
    }
    e2e_result missing = e2e_velk(box, {"a.c", "--dependency_file"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "velk: E 021: missing argument for option: --dependency_file\n");
}

}  // namespace
