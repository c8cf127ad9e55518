// Builds with -j: the compile chains run side by side, and everything the
// build shows and leaves is what the sequential build shows and leaves:
// standard output and error byte for byte, the exit status, the files and
// their contents, what each tool received. Only the temporary names differ,
// as they do between any two runs; they are masked, as is the sandbox's own
// directory. So are the directories of a chain's own inside the
// instantiation directory: under -j each C++ source's front end writes its
// instantiations into one, and every instantiation is compiled in one.
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using ParallelBuild = E2eFixture;

using files = std::map<std::string, std::string>;

struct build_case {
    std::string name;  // the test's name
    std::string label;
    files sources;
    words args;
    std::vector<e2e_env_change> env;
    // The run ends early: tools the sequential build never started may have
    // started beside the others, and have been interrupted.
    bool ends_early = false;
};

// Everything a run showed and left, with the run's own names masked.
struct build_outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
    std::map<std::string, std::string> left;  // the work directory: name -> content
    words received;                           // each tool run: tool, cwd and words, sorted
    words tmp_left;
};

std::string masked(std::string text, const e2e_sandbox& box) {
    for (const std::string& root : {e2e_joined_path(box.root), box.root}) {
        for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) {
            text.replace(at, root.size(), "<root>");
        }
    }
    static const std::regex temporary("cc[0-9A-Za-z]{6}");
    static const std::regex own_dir("Template\\.dir[\\\\/]ccXXXXXX");
    return std::regex_replace(std::regex_replace(text, temporary, "ccXXXXXX"), own_dir,
                              "Template.dir");
}

build_outcome run_case(e2e_sandbox* box, const build_case& c, const words& jobs) {
    build_outcome outcome;
    if (!fresh_sandbox(box, "parallel")) {
        ADD_FAILURE() << "no sandbox";
        return outcome;
    }
    for (const auto& [name, content] : c.sources) e2e_write_file(*box, name, content);
    words args = jobs;
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e_result r = run_with_env(*box, args, c.env);
    outcome.exit_code = r.exit_code;
    outcome.out = masked(r.out, *box);
    outcome.err = masked(r.err, *box);
    for (const std::string& name : e2e_list_files(box->work_dir)) {
        std::string content = name.back() == '/' ? "" : e2e_read_file(*box, name);
        outcome.left[masked(name, *box)] = masked(content, *box);
    }
    for (const e2e_record& record : r.records) {
        std::string line = record.tool + " in " + record.cwd + ":";
        for (const std::string& word : record.words) line += " " + word;
        outcome.received.push_back(masked(line + "\n" + record.cmdtext, *box));
    }
    std::sort(outcome.received.begin(), outcome.received.end());
    outcome.tmp_left = e2e_list_files(box->tmp_dir);
    return outcome;
}

void expect_same(const build_outcome& parallel, const build_outcome& sequential, bool ends_early) {
    EXPECT_EQ(parallel.exit_code, sequential.exit_code);
    EXPECT_EQ(parallel.out, sequential.out);
    EXPECT_EQ(parallel.err, sequential.err);
    EXPECT_EQ(parallel.left, sequential.left);
    if (ends_early) {
        EXPECT_TRUE(std::includes(parallel.received.begin(), parallel.received.end(),
                                  sequential.received.begin(), sequential.received.end()));
    } else {
        EXPECT_EQ(parallel.received, sequential.received);
    }
    EXPECT_EQ(parallel.tmp_left, words{});
    EXPECT_EQ(sequential.tmp_left, words{});
}

// Every tool writes lines to both streams; the first source's tools are the
// slowest, so the chains after it end first.
const std::vector<e2e_env_change> talking = {e2e_set("VELK_STANDIN_TALK", "*=2")};

std::vector<e2e_env_change> with(std::vector<e2e_env_change> env,
                                 const std::vector<e2e_env_change>& more) {
    env.insert(env.end(), more.begin(), more.end());
    return env;
}

files c_sources(int count) {
    files sources;
    for (int i = 1; i <= count; ++i) sources["s" + std::to_string(i) + ".c"] = "int s;\n";
    return sources;
}

const std::vector<build_case> cases = {
    {"c_sources_first_slow",
     "C sources, the first one slow",
     c_sources(6),
     {"-v", "-srec", "-o", "prog.sre", "s1.c", "s2.c", "s3.c", "s4.c", "s5.c", "s6.c"},
     with(talking, {e2e_set("VELK_STANDIN_SLEEP", "balk:s1.c=300,tursk:s2.obj=200")})},
    {"cxx_instantiations_beside_c_and_assembly",
     "C++ sources with instantiations beside C and assembly",
     {{"Main.cc", "instantiate Vector\ninstantiate List\n"},
      {"Other.cc", "instantiate Vector\n"},
      {"c1.c", "int c;\n"},
      {"c2.c", "int c;\n"},
      {"a1.s", "nop\n"}},
     {"-v", "--instantiation_file", "inst.lst", "Main.cc", "Other.cc", "c1.c", "c2.c", "a1.s"},
     with(talking, {e2e_set("VELK_STANDIN_SLEEP", "balk:Main.ic=200,balk:Vector=150")})},
    {"objects_only_with_the_o_warning",
     "objects only, with the warning for -o",
     {{"x.cc", "instantiate Pair\n"}, {"y.c", "int y;\n"}, {"z.s", "nop\n"}},
     {"-c", "-o", "ignored.obj", "x.cc", "y.c", "z.s"},
     with(talking, {e2e_set("VELK_STANDIN_SLEEP", "fenk=200")})},
    {"failing_sources",
     "failing sources: the others are still compiled, nothing is linked",
     c_sources(5),
     {"-v", "s1.c", "s2.c", "s3.c", "s4.c", "s5.c"},
     with(talking, {e2e_set("VELK_STANDIN_FAIL", "balk:s2.c=1,tursk:s4.obj=2"),
                    e2e_set("VELK_STANDIN_SLEEP", "balk:s1.c=300")})},
    {"much_output",
     "a lot of output from every tool",
     c_sources(4),
     {"s1.c", "s2.c", "s3.c", "s4.c"},
     {e2e_set("VELK_STANDIN_TALK", "*=2000"), e2e_set("VELK_STANDIN_SLEEP", "balk:s1.c=200")}},
    {"tool_cannot_be_started",
     "a tool that cannot be started ends the run where the sequential build ends it",
     c_sources(5),
     {"-v", "s1.c", "s2.c", "s3.c", "s4.c", "s5.c"},
     with(talking,
          {e2e_set("VELK_STANDIN_FAIL", "balk:s3.c=255"),
           e2e_set("VELK_STANDIN_SLEEP", "balk:s1.c=300,balk:s4.c=20000,balk:s5.c=20000")}),
     true},
    {"tool_reports_an_interrupt",
     "a tool that reports an interrupt ends the run the same way",
     c_sources(4),
     {"s1.c", "s2.c", "s3.c", "s4.c"},
     with(talking,
          {e2e_set("VELK_STANDIN_FAIL", "tursk:s2.obj=3"),
           e2e_set("VELK_STANDIN_SLEEP", "balk:s1.c=300,balk:s3.c=20000,balk:s4.c=20000")}),
     true},
    {"dry_run",
     "a dry run",
     {{"Main.cc", "instantiate Vector\n"}, {"c1.c", "int c;\n"}},
     {"-v0", "Main.cc", "c1.c"},
     {}},
};

// One test a case, so that each runs on its own (and within its time).
class ParallelBuildCase : public E2eFixture, public ::testing::WithParamInterface<build_case> {};

TEST_P(ParallelBuildCase, shows_and_leaves_what_the_sequential_build_does) {
    const build_case& c = GetParam();
    SCOPED_TRACE(c.label);
    build_outcome sequential = run_case(&box, c, {});
    build_outcome one = run_case(&box, c, {"-j1"});
    build_outcome parallel = run_case(&box, c, {"-j8"});
    expect_same(one, sequential, false);
    expect_same(parallel, sequential, c.ends_early);
}

INSTANTIATE_TEST_SUITE_P(Builds, ParallelBuildCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<build_case>& info) {
                             return info.param.name;
                         });

// How gtest shows a case: by its label.
void PrintTo(const build_case& c, std::ostream* stream) {
    *stream << c.label;
}

// -j from VELKOPT and from a command file; the first occurrence counts.
TEST_F(ParallelBuild, jobs_come_from_velkopt_and_command_files) {
    e2e_make_dir(box, box.root + "/meet");
    for (const char* name : {"a.c", "b.c", "c.c"}) e2e_write_file(box, name, "int x;\n");
    e2e_write_file(box, "args.txt", "-j3 a.c b.c c.c\n");
    const std::vector<e2e_env_change> meeting = {
        e2e_set("VELK_STANDIN_MEET", "balk=3"),
        e2e_set("VELK_STANDIN_MEET_DIR", box.root + "/meet")};
    // The three compilers only get past their meeting when they run at once.
    e2e_result from_file = run_with_env(box, {"-c", "-f", "args.txt"}, meeting);
    EXPECT_EQ(from_file.exit_code, 0) << from_file.err;

    plat_delete_file((box.root + "/meet/here-balk-a.c").c_str());
    plat_delete_file((box.root + "/meet/here-balk-b.c").c_str());
    plat_delete_file((box.root + "/meet/here-balk-c.c").c_str());
    e2e_result from_env = run_with_env(box, {"-c", "-j1", "a.c", "b.c", "c.c"},
                                       with(meeting, {e2e_set("VELKOPT", "-j3")}));
    EXPECT_EQ(from_env.exit_code, 0) << from_env.err;
}

TEST_F(ParallelBuild, malformed_job_counts_are_refused) {
    e2e_write_file(box, "a.c", "int a;\n");
    for (const char* option : {"-j0", "-j00", "-jx", "-j4x", "-j-2"}) {
        SCOPED_TRACE(option);
        e2e_result r = e2e_velk(box, {option, "a.c"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.err,
                  std::string("velk: E 022: unrecognized command line option: ") + option + "\n");
        EXPECT_EQ(r.records.size(), 0u);
    }
}

// A tool run as the build's timeline has it: the times are velk's own, taken
// as it starts the tool and as it collects it, so the order of the starts is
// the order in which velk started them.
struct timed_run {
    std::string label;  // tool and source: "balk s1.c"
    std::string source;
    long long start;
    long long end;
};

std::vector<timed_run> runs_by_start(const e2e_sandbox& box, const std::string& trace) {
    static const std::regex event(
        "\\{\"name\":\"([a-z]+)\",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":([0-9]+),\"dur\":([0-9]+),"
        "[^\\n]*\"source\":\"([^\"]*)\"");
    std::vector<timed_run> runs;
    std::string text = e2e_read_text(box, trace);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), event);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        long long start = std::stoll(m[2]);
        runs.push_back({m.str(1) + " " + m.str(4), m[4], start, start + std::stoll(m[3])});
    }
    std::sort(runs.begin(), runs.end(),
              [](const timed_run& a, const timed_run& b) { return a.start < b.start; });
    return runs;
}

words labels_of(const std::vector<timed_run>& runs) {
    words labels;
    for (const timed_run& run : runs) labels.push_back(run.label);
    return labels;
}

// What the order of the starts shows: whether the first tool of every chain
// started before any chain's second tool, and the most chains begun and not
// ended at a start (a chain is begun from its first tool's start to its
// last tool's end).
struct start_order {
    bool first_tools_first = true;
    int most_open = 0;
};

start_order order_of(const std::vector<timed_run>& runs) {
    std::map<std::string, std::pair<long long, long long>> chains;  // source -> begun, ended
    std::map<std::string, int> seen;
    start_order order;
    bool later_started = false;
    for (const timed_run& run : runs) {
        bool first = seen[run.source]++ == 0;
        if (first && later_started) order.first_tools_first = false;
        if (!first) later_started = true;
        auto [chain, added] = chains.try_emplace(run.source, run.start, run.end);
        if (!added) chain->second.second = std::max(chain->second.second, run.end);
    }
    for (const timed_run& run : runs) {
        int open = 0;
        for (const auto& [source, span] : chains) {
            if (span.first <= run.start && run.start < span.second) ++open;
        }
        order.most_open = std::max(order.most_open, open);
    }
    return order;
}

// With one slot the chains run one after another, as the sequential build
// runs them; with more, the first tool of every chain (the front end of a
// C++ source, the C compiler of a C source) starts before the later tools of
// the chains under way, while no more than eight chains a slot have begun
// and not ended. The output is the sequential build's in every case.
TEST_F(ParallelBuild, first_tools_start_first_and_the_output_keeps_its_order) {
    struct order_case {
        std::string label;
        std::string jobs;
        int c_sources;
        words first_starts;  // the first runs that start, in this order
        start_order order;
    };
    const std::vector<order_case> cases = {
        {"one slot: chain after chain",
         "-j1",
         2,
         {"fenk a.cc", "balk a.cc", "tursk a.cc", "balk s1.c", "tursk s1.c", "balk s2.c",
          "tursk s2.c"},
         {false, 1}},
        {"two slots: the first tools first",
         "-j2",
         3,
         {"fenk a.cc", "balk s1.c", "balk s2.c", "balk s3.c"},
         {true, 4}},
        {"two slots, 18 chains: no more than 16 begun at once",
         "-j2",
         17,
         {"fenk a.cc", "balk s1.c", "balk s2.c", "balk s3.c"},
         {false, 16}},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(fresh_sandbox(&box, "order"));
        e2e_write_file(box, "a.cc", "int a;\n");
        words args = {"-v", "-c", "a.cc"};
        for (int i = 1; i <= c.c_sources; ++i) {
            std::string name = "s" + std::to_string(i) + ".c";
            e2e_write_file(box, name, "int s;\n");
            args.push_back(name);
        }
        e2e_result sequential = run_with_env(box, args, talking);
        args.insert(args.begin(), {c.jobs, "-trace", "build.json"});
        e2e_result r = run_with_env(box, args, talking);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(masked(r.out, box), masked(sequential.out, box));
        EXPECT_EQ(masked(r.err, box), masked(sequential.err, box));

        std::vector<timed_run> runs = runs_by_start(box, "build.json");
        // The C++ source's three tools, two of each C source.
        ASSERT_EQ(runs.size(), static_cast<std::size_t>(3 + 2 * c.c_sources));
        words first(c.first_starts.size());
        std::transform(runs.begin(), runs.begin() + first.size(), first.begin(),
                       [](const timed_run& run) { return run.label; });
        EXPECT_EQ(first, c.first_starts) << testing::PrintToString(labels_of(runs));
        start_order order = order_of(runs);
        EXPECT_EQ(order.first_tools_first, c.order.first_tools_first);
        EXPECT_EQ(order.most_open, c.order.most_open);
    }
}

}  // namespace

namespace {

using ParallelInterrupt = E2eFixture;

long now_ms() {
    long seconds = 0;
    int milliseconds = 0;
    plat_clock(&seconds, &milliseconds);
    return seconds * 1000 + milliseconds;
}

// The tools under interruption sleep this long once they have met; a run
// that ends well before has had them ended by the interrupt.
constexpr int SLEEP_MS = 20000;

// Tools of several chains that run at once when the interrupt comes: they
// only get past their meeting together, then sleep until interrupted.
struct together {
    std::string label;
    std::string meet;   // VELK_STANDIN_MEET
    std::string sleep;  // VELK_STANDIN_SLEEP
    std::string tool;   // interrupt once this tool has started ...
    int run;            // ... for this time
};

const std::vector<together> positions = {
    {"the front end beside four C compilers", "fenk=5,balk:s=5", "fenk=20000,balk:s=20000", "balk",
     4},
    {"four assemblers beside the C++ source's C compiler", "tursk:s=4",
     "tursk:s=20000,balk:Main.ic=20000", "tursk", 4},
    {"the compilers of two instantiations", "balk:Vector=2,balk:List=2",
     "balk:Vector=20000,balk:List=20000", "balk", 7},
    {"the assemblers of two instantiations", "tursk:Vector=2,tursk:List=2",
     "tursk:Vector=20000,tursk:List=20000", "tursk", 7},
};

// What a run cut short may not leave: temporary names, intermediate files,
// the instantiation directory it made.
bool is_leftover(const std::string& name) {
    auto ends_with = [&](const std::string& tail) {
        return name.size() >= tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    return name.rfind("cc", 0) == 0 || ends_with(".src") || ends_with(".ic") || ends_with(".cmd") ||
           name.rfind("Template.dir", 0) == 0;
}

TEST_F(ParallelInterrupt, reaches_every_tool_of_the_chains_under_way) {
    for (const together& p : positions) {
        SCOPED_TRACE(p.label);
        ASSERT_TRUE(fresh_sandbox(&box, "parint"));
        e2e_make_dir(box, box.root + "/meet");
        e2e_write_file(box, "Main.cc", "instantiate Vector\ninstantiate List\n");
        for (const char* name : {"s1.c", "s2.c", "s3.c", "s4.c"})
            e2e_write_file(box, name, "int s;\n");
        e2e_request request;
        request.args = {"-j8", "Main.cc", "s1.c", "s2.c", "s3.c", "s4.c"};
        request.env = {e2e_set("VELK_STANDIN_MEET", p.meet),
                       e2e_set("VELK_STANDIN_MEET_DIR", box.root + "/meet"),
                       e2e_set("VELK_STANDIN_SLEEP", p.sleep)};
        request.interrupt_after = p.tool;
        request.interrupt_run = p.run;
        long started = now_ms();
        e2e_result r = e2e_run(box, request);
        long took = now_ms() - started;

        EXPECT_TRUE(r.interrupted);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 3);
        EXPECT_EQ(r.err, "");
        // Every sleeping tool was ended by the interrupt, not by its sleep.
        EXPECT_LT(took, SLEEP_MS / 2);
        for (const std::string& name : e2e_list_files(box.work_dir)) {
            EXPECT_FALSE(is_leftover(name)) << name;
        }
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
        // Nothing after the compile chains ran.
        for (const char* later : {"hovsk", "jorsk", "wirk"}) {
            EXPECT_TRUE(records_of(r, later).empty()) << later;
        }
    }
}

}  // namespace
