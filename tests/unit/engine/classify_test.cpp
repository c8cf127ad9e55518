// Input classification with the M16C target registered: options, controls,
// extensions, object names, description files and the memory model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/classify.h"
#include "flow_capture.h"
#include "flow_fixture.h"

namespace {

using words = std::vector<std::string>;

// Each test feeds a command line, classifies it and then looks at the lists and counters left in
// eng. Command lines that end the run go through fails(), which captures the status and the error
// text in place of ending the test program.
class Classify : public FlowEngine {
   protected:
    void run(words arguments) {
        feed(std::move(arguments));
        classify_inputs();
    }

    // The run ends with a message: its status and line.
    captured_run fails(words arguments) {
        return run_captured([&] { run(arguments); });
    }
};

// The dot belongs to the extension, so "cpp" does not end with ".cpp", while ".c" alone does end
// with ".c". A null name, extension or list matches nothing, and a list stops at its null entry.
TEST(EndsWith, ignores_case_and_needs_the_whole_extension) {
    EXPECT_EQ(ends_with("MAIN.C", ".c"), 1);
    EXPECT_EQ(ends_with("a.Cpp", ".CPP"), 1);
    EXPECT_EQ(ends_with("a.cpp", ".c"), 0);
    EXPECT_EQ(ends_with("cpp", ".cpp"), 0);
    EXPECT_EQ(ends_with(".c", ".c"), 1);
    EXPECT_EQ(ends_with(nullptr, ".c"), 0);
    EXPECT_EQ(ends_with("a.c", nullptr), 0);
    const char* const sources[] = {".cc", ".cpp", nullptr};
    const char* const none[] = {nullptr};
    EXPECT_EQ(ends_with_any("x.CPP", sources), 1);
    EXPECT_EQ(ends_with_any("x.cxx", sources), 0);
    EXPECT_EQ(ends_with_any("x.cc", none), 0);
    EXPECT_EQ(ends_with_any("x.cc", nullptr), 0);
}

// Nine sources each add an object name and the two given objects follow, eleven in all. Names are
// not merged: x.i and x.pcp both yield x.obj, and a.cpp and a.src both yield a.obj.
TEST_F(Classify, files_go_to_their_lists_by_extension) {
    run({"MAIN.C", "x.i", "sub/dir/a.cpp", "b.CXX", "c.ic", "x.pcp", "a.src", "s.s", "m.asm",
         "given.obj", "given.o", "lib.lib", "lib.a", "linked.out", "a.dsc"});
    EXPECT_EQ(texts(eng.c_files), (words{"MAIN.C", "x.i"}));
    EXPECT_EQ(texts(eng.cxx_files), (words{"sub/dir/a.cpp", "b.CXX"}));
    EXPECT_EQ(texts(eng.ic_files), (words{"c.ic"}));
    EXPECT_EQ(texts(eng.pcp_files), (words{"x.pcp"}));
    EXPECT_EQ(texts(eng.asm_files), (words{"a.src", "s.s", "m.asm"}));
    // Objects of the sources (in the current directory) among the objects
    // given, in command-line order.
    EXPECT_EQ(texts(eng.obj_files), (words{"MAIN.obj", "x.obj", "a.obj", "b.obj", "c.obj", "x.obj",
                                           "a.obj", "s.obj", "m.obj", "given.obj", "given.o"}));
    EXPECT_EQ(texts(eng.lib_files), (words{"lib.lib", "lib.a"}));
    // .out is the linker's extension before it is an absolute file's.
    EXPECT_EQ(texts(eng.out_files), (words{"linked.out"}));
    EXPECT_EQ(texts(eng.abs_files), words{});
    // The description file enters no file list; it becomes the option word -da.dsc.
    EXPECT_EQ(texts(eng.lc_opts), (words{"-e", "-da.dsc"}));
    EXPECT_EQ(text(eng.base_file), "MAIN.C");
    EXPECT_EQ(eng.dsc_count, 1);
}

TEST_F(Classify, force_options_swap_c_and_cxx) {
    run({"-c++", "MAIN.C", "b.cpp"});
    EXPECT_EQ(texts(eng.cxx_files), (words{"MAIN.C", "b.cpp"}));
    EXPECT_EQ(texts(eng.c_files), words{});
}

TEST_F(Classify, noc_plus_plus_takes_cxx_sources_as_c) {
    run({"b.cpp", "-noc++", "c.cc"});
    // The option counts from where it stands.
    EXPECT_EQ(texts(eng.cxx_files), (words{"b.cpp"}));
    EXPECT_EQ(texts(eng.c_files), (words{"c.cc"}));
}

// Options do not count as inputs, and the order is that of the command line, so b.c wins over a.c.
TEST_F(Classify, first_input_is_the_base_file) {
    run({"-c", "b.c", "a.c"});
    EXPECT_EQ(text(eng.base_file), "b.c");
}

// The name given with -o wins even though lib.lib was classified before it.
TEST_F(Classify, an_output_name_replaces_the_base_file) {
    run({"lib.lib", "-o", "out.abs", "a.c"});
    EXPECT_EQ(text(eng.base_file), "out.abs");
}

// -Ml comes first on the command line yet stands last in each compiler's options, behind -DX. The
// assembler's list gets -DX but no model word.
TEST_F(Classify, model_option_reaches_the_compilers_after_their_user_options) {
    run({"-Ml", "-DX", "a.c"});
    EXPECT_EQ(text(eng.memory_model), "l");
    EXPECT_EQ(texts(eng.c_opts).back(), "-Ml");
    EXPECT_EQ(texts(eng.ic_opts).back(), "-Ml");
    EXPECT_EQ(texts(eng.cxx_opts).back(), "-Ml");
    EXPECT_EQ(texts(eng.c_opts).front(), "-e");
    EXPECT_EQ(texts(eng.asm_opts), (words{"-e", "-DX"}));
}

// The whole lists are compared: the C options begin with -e, the C++ options hold the model alone.
TEST_F(Classify, default_model_is_s) {
    run({"a.c"});
    EXPECT_EQ(texts(eng.c_opts), (words{"-e", "-Ms"}));
    EXPECT_EQ(texts(eng.cxx_opts), (words{"-Ms"}));
}

// Of two -o options the first one read is kept. The VELKOPT words are read first, so x.out beats
// y.out for both the output and the base file.
TEST_F(Classify, velkopt_comes_before_the_command_line) {
    plat_setenv("VELKOPT", "-o x.out");
    run({"-o", "y.out", "a.c"});
    plat_unsetenv("VELKOPT");
    EXPECT_EQ(text(eng.output_file), "x.out");
    EXPECT_EQ(text(eng.base_file), "x.out");
}

TEST_F(Classify, template_information_counts_for_sources_and_objects) {
    std::string scratch = test_scratch_dir();
    char previous[4096];
    ASSERT_EQ(plat_current_dir(previous, sizeof previous), 0);
    ASSERT_EQ(plat_change_dir(scratch.c_str()), 0);
    for (const char* name : {"a.ti", "o.ti", "l.ti"}) std::fclose(std::fopen(name, "w"));
    run({"sub/a.cpp", "o.obj", "l.lib", "b.c"});
    // Goes back before the scratch directory is removed, because Windows does not delete a
    // directory that is a process's current one.
    EXPECT_EQ(plat_change_dir(previous), 0);
    EXPECT_EQ(eng.ti_count, 2);
    remove_tree(scratch.c_str());
}

// The accepted file becomes the base file as the first input, but adds no object: a.obj is the
// only one.
TEST_F(Classify, a_target_may_accept_what_no_rule_matches) {
    hooks.cc_input_file_func = [](const char* name) { return ends_with(name, ".zz"); };
    run({"x.zz", "a.c"});
    EXPECT_EQ(text(eng.base_file), "x.zz");
    EXPECT_EQ(texts(eng.obj_files), (words{"a.obj"}));
}

TEST_F(Classify, second_description_file_is_ignored_with_a_warning) {
    captured_run result = run_captured([&] {
        run({"a.dsc", "b.dsc", "a.c"});
        // Printed inside the captured call, so that the state comes back through the captured
        // output. The two options are -e and the word for a.dsc; b.dsc adds neither an option nor
        // to the count.
        std::printf("%u %d", strlist_count(eng.lc_opts), eng.dsc_count);
    });
    EXPECT_EQ(result.status, CAPTURE_RETURNED);
    EXPECT_EQ(result.err, "velk: W 028: multiple .dsc files ignored: b.dsc\n");
    EXPECT_EQ(result.out, "2 1");
}

// A word with no extension, such as name, and one in the form lib(mod.obj) are taken for controls,
// while dir.d/file is reported as an input file. Options alone are not enough: -c without a source
// still ends with the missing input.
TEST_F(Classify, rejected_arguments_end_the_run) {
    struct {
        words arguments;
        const char* line;
    } cases[] = {
        {{"dir.d/file"}, "velk: E 016: unhandled input file: dir.d/file\n"},
        {{"a.c", "x.txt"}, "velk: E 016: unhandled input file: x.txt\n"},
        {{"lib(mod.obj)", "a.c"}, "velk: E 014: invalid control: lib(mod.obj)\n"},
        {{"name"}, "velk: E 014: invalid control: name\n"},
        {{"-c"}, "velk: E 017: missing input file(18, s)\n"},
        {{}, "velk: E 017: missing input file(18, s)\n"},
        // The memory-model hook runs before the missing input is noticed.
        {{"-Mq"}, "velk: E 030: invalid memory model: q\n"},
    };
    for (const auto& c : cases) {
        captured_run result = fails(c.arguments);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.err, c.line);
    }
}

TEST_F(Classify, without_a_control_hook_a_control_is_an_invalid_argument) {
    // With the hook in place the same word gives E 014, as in the test above; without it the
    // general E 015 is reported.
    hooks.cc_control_func = nullptr;
    captured_run result = fails({"a.c", "name"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "velk: E 015: invalid argument: name\n");
}

}  // namespace
