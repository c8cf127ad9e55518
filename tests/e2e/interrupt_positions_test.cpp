// An interrupt while each tool of a C and of a C++ build runs in turn: the
// run ends with status 3 once the tool, which is passed the interrupt, has
// ended, and nothing the run made under a temporary name is left: no
// registered file, no intermediate file of the chain under way, no command
// file, no instantiation directory that the run created.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using InterruptPositions = E2eFixture;

// The tool under interruption sleeps this long; a run that ends well before
// has had its tool ended by the interrupt.
constexpr int SLEEP_MS = 20000;
constexpr long ENDED_WITHIN_MS = SLEEP_MS / 2;

struct position {
    std::string tool;
    int run;            // which run of the tool (1: its first)
    std::string sleep;  // VELK_STANDIN_SLEEP: only this run sleeps
    words left;         // the working directory afterwards
};

std::string sleeps(const std::string& entries) {
    return entries + "=" + std::to_string(SLEEP_MS);
}

const std::vector<position> c_positions = {
    {"balk", 1, sleeps("balk"), {"a.c"}},
    {"tursk", 1, sleeps("tursk"), {"a.c"}},
    {"jorsk", 1, sleeps("jorsk"), {"a.c", "a.obj"}},
    {"wirk", 1, sleeps("wirk"), {"a.c", "a.obj"}},
};

// The C++ source instantiates one template; the runs of the C compiler and
// the assembler are told apart by the files they work on: the source's, the
// instantiation's (Vector), the muncher's (all others).
const words compiled = {"Main.cc", "Main.obj", "Main.ti"};
const std::vector<position> cxx_positions = {
    {"fenk", 1, sleeps("fenk"), {"Main.cc"}},
    {"balk", 1, sleeps("balk:Main.ic"), {"Main.cc", "Main.ti"}},
    {"tursk", 1, sleeps("tursk:Main.obj"), {"Main.cc", "Main.ti"}},
    {"balk", 2, sleeps("balk:Vector"), compiled},
    {"tursk", 2, sleeps("tursk:Vector"), compiled},
    {"hovsk", 1, sleeps("hovsk"), compiled},
    {"jorsk", 1, sleeps("jorsk:-r"), compiled},
    {"sarsk", 1, sleeps("sarsk"), compiled},
    {"gamsk", 1, sleeps("gamsk"), compiled},
    {"balk", 3, sleeps("balk:Main.ic=0,balk:Vector=0,balk"), compiled},
    {"tursk", 3, sleeps("tursk:Main.obj=0,tursk:Vector=0,tursk"), compiled},
    {"jorsk", 2, sleeps("jorsk:-r=0,jorsk"), compiled},
    {"wirk", 1, sleeps("wirk"), compiled},
};

const words c_sequence = {"balk", "tursk", "jorsk", "wirk"};
const words cxx_sequence = {"fenk",  "balk",  "tursk", "balk",  "tursk", "hovsk", "jorsk",
                            "sarsk", "gamsk", "balk",  "tursk", "jorsk", "wirk"};

long now_ms() {
    long seconds = 0;
    int milliseconds = 0;
    plat_clock(&seconds, &milliseconds);
    return seconds * 1000 + milliseconds;
}

// The index in the build's sequence of the position's run of its tool.
std::size_t step_of(const words& sequence, const position& p) {
    int seen = 0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (sequence[i] == p.tool && ++seen == p.run) return i;
    }
    return sequence.size();
}

int positions_tried = 0;

void interrupt_at(e2e_sandbox* box, const position& p, const words& sequence, const words& args,
                  const std::string& source, const std::string& text, bool tmpdir,
                  bool inst_dir_exists) {
    SCOPED_TRACE(p.tool + " run " + std::to_string(p.run) + (tmpdir ? ", TMPDIR" : ", no TMPDIR") +
                 (inst_dir_exists ? ", Template.dir there before" : ""));
    ASSERT_TRUE(fresh_sandbox(box, "interrupt"));
    e2e_write_file(*box, source, text);
    words expected = p.left;
    if (inst_dir_exists) {
        e2e_write_file(*box, "Template.dir/old.obj", "an object of an earlier run\n");
        expected.insert(expected.end(), {"Template.dir/", "Template.dir/old.obj"});
        // Objects of instantiations stay, like every object.
        if (step_of(sequence, p) > step_of(sequence, {"tursk", 2, "", {}})) {
            expected.push_back("Template.dir/Vector.obj");
        }
        std::sort(expected.begin(), expected.end());
    }

    e2e_request request;
    request.args = args;
    request.env = {e2e_set("VELK_STANDIN_SLEEP", p.sleep)};
    if (!tmpdir) request.env.push_back(e2e_unset("TMPDIR"));
    request.interrupt_after = p.tool;
    request.interrupt_run = p.run;
    long started = now_ms();
    e2e_result r = e2e_run(*box, request);
    long took = now_ms() - started;
    ++positions_tried;

    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.err, "");
    // The interrupted tool was the last to start, and it was ended long
    // before its sleep was over (the control program waits for it).
    words until_interrupt(sequence.begin(), sequence.begin() + step_of(sequence, p) + 1);
    EXPECT_EQ(e2e_tool_sequence(r), until_interrupt);
    EXPECT_LT(took, ENDED_WITHIN_MS);
    EXPECT_EQ(e2e_list_files(box->work_dir), expected);
    EXPECT_EQ(e2e_list_files(box->tmp_dir), words{});
}

TEST_F(InterruptPositions, every_tool_of_a_c_build) {
    for (bool tmpdir : {true, false}) {
        for (const position& p : c_positions) {
            interrupt_at(&box, p, c_sequence, {"a.c"}, "a.c", "int a;\n", tmpdir, false);
        }
    }
    std::printf("interrupt positions tried so far: %d\n", positions_tried);
}

TEST_F(InterruptPositions, every_tool_of_a_cxx_build) {
    for (bool tmpdir : {true, false}) {
        for (bool inst_dir_exists : {false, true}) {
            for (const position& p : cxx_positions) {
                interrupt_at(&box, p, cxx_sequence, {"Main.cc"}, "Main.cc", "instantiate Vector\n",
                             tmpdir, inst_dir_exists);
            }
        }
    }
    std::printf("interrupt positions tried so far: %d\n", positions_tried);
}

// The same with -j: the tools run through the parallel scheduler, which ends
// the run the same way at every position.
TEST_F(InterruptPositions, every_tool_of_builds_with_j) {
    for (const position& p : c_positions) {
        interrupt_at(&box, p, c_sequence, {"-j4", "a.c"}, "a.c", "int a;\n", true, false);
    }
    for (bool inst_dir_exists : {false, true}) {
        for (const position& p : cxx_positions) {
            interrupt_at(&box, p, cxx_sequence, {"-j4", "Main.cc"}, "Main.cc",
                         "instantiate Vector\n", false, inst_dir_exists);
        }
    }
    std::printf("interrupt positions tried so far: %d\n", positions_tried);
}

}  // namespace
