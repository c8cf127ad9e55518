// A build never writes over a file given to it as an input: a -o name, a
// derived name or a file velk writes itself that is an input, by its text or
// as the same file under another spelling, is refused before any tool runs,
// and nothing is left.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using OutputGuard = E2eFixture;

struct guard_case {
    words args;
    std::string refused;  // the output named in the message; empty: the run goes on
    words inputs;         // the files there before the run
    words linked = {};    // hard links made to the first input, there as well
};

const std::vector<guard_case> guard_cases = {
    {{"-c", "-o", "a.c", "a.c"}, "a.c", {"a.c"}},
    {{"-cs", "-o", "a.c", "a.c"}, "a.c", {"a.c"}},
    {{"-o", "a.obj", "a.obj"}, "a.obj", {"a.obj"}},
    {{"-cl", "-o", "a.obj", "a.obj"}, "a.obj", {"a.obj"}},
    {{"-o", "b.obj", "a.c", "b.obj"}, "b.obj", {"a.c", "b.obj"}},
    // Derived names: the object of a.c, the preprocessed a.i, the
    // assembly kept by -tmp.
    {{"-c", "a.c", "a.obj"}, "a.obj", {"a.c", "a.obj"}},
    {{"-E", "a.i"}, "a.i", {"a.i"}},
    {{"-tmp", "-c", "a.c", "a.src"}, "a.src", {"a.c", "a.src"}},
    {{"-cs", "sub/a.c", "a.src"}, "a.src", {"sub/a.c", "a.src"}},
    // The same file by another spelling.
    {{"-c", "-o", "./a.c", "a.c"}, "./a.c", {"a.c"}},
    {{"-c", "-o", "sub\\..\\a.c", "a.c"}, "sub\\..\\a.c", {"a.c", "sub/x.c"}},
    {{"-c", "-o", "a.c", "sub/../a.c"}, "a.c", {"a.c", "sub/x.c"}},
    // What velk writes itself, the locator's map, and a template
    // information file that is a second name of a source.
    {{"-c", "a.c", "--dependency_file", "a.c"}, "a.c", {"a.c"}},
    {{"-c", "-trace", "a.c", "a.c"}, "a.c", {"a.c"}},
    {{"-c", "-trace", "./a.c", "a.c"}, "./a.c", {"a.c"}},
    {{"-c", "--instantiation_file", "a.cpp", "a.cpp"}, "a.cpp", {"a.cpp"}},
    {{"-o", "p.abs", "a.c"}, "p.map", {"a.c"}, {"p.map"}},
    {{"-o", "sub/p.abs", "a.c"}, "sub/p.map", {"a.c", "sub/x.c"}, {"sub/p.map"}},
    {{"-c", "a.cpp"}, "a.ti", {"a.cpp"}, {"a.ti"}},
    // Outputs beside the inputs go on: files velk would write only in
    // another kind of build, a map that is not asked for.
    {{"-c", "a.c", "--instantiation_file", "a.c"}, "", {"a.c"}},
    {{"-c", "--no_auto_instantiation", "a.cpp"}, "a.ti", {"a.cpp"}, {"a.ti"}},
    {{"-c", "--no_one_instantiation_per_object", "--instantiation_file", "a.cpp", "a.cpp"},
     "",
     {"a.cpp"}},
    {{"-nomap", "-o", "p.abs", "a.c"}, "", {"a.c"}, {"p.map"}},
    {{"-c", "--dependency_file", "a.d", "a.c"}, "", {"a.c"}},
    {{"-c", "-o", "b.obj", "a.c"}, "", {"a.c"}},
    {{"-cs", "a.c", "a.obj"}, "", {"a.c", "a.obj"}},
    // Nothing to link: no linked file is written under the input's name.
    {{"-cl", "a.out"}, "", {"a.out"}},
    {{"-tmp", "a.out"}, "", {"a.out"}},
};

TEST_F(OutputGuard, an_output_that_is_an_input_is_refused_before_any_tool_runs) {
    for (const guard_case& c : guard_cases) {
        std::string line;
        for (const std::string& arg : c.args) line += " " + arg;
        SCOPED_TRACE(line);
        ASSERT_TRUE(fresh_sandbox(&box, "guard"));
        for (const std::string& input : c.inputs)
            e2e_write_file(box, input, "input " + input + "\n");
        for (const std::string& link : c.linked) {
            std::filesystem::create_hard_link(e2e_work_path(box, c.inputs[0]),
                                              e2e_work_path(box, link));
        }
        e2e_result r = e2e_velk(box, c.args);
        if (c.refused.empty()) {
            EXPECT_EQ(r.exit_code, 0) << r.err;
            for (const std::string& input : c.inputs) {
                EXPECT_EQ(e2e_read_file(box, input), "input " + input + "\n") << input;
            }
            continue;
        }
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err, "velk: E 031: output would overwrite input file: " + c.refused + "\n");
        EXPECT_TRUE(r.records.empty());
        words expected = c.linked;
        for (const std::string& input : c.inputs) {
            expected.push_back(input);
            if (input.find('/') != std::string::npos)
                expected.push_back(input.substr(0, input.find('/') + 1));
            EXPECT_EQ(e2e_read_file(box, input), "input " + input + "\n");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(e2e_list_files(box.work_dir), expected);
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

}  // namespace
