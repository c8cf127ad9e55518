// The phase pipeline in-process: the runner's children table is replaced by
// a recorder, so that a whole build runs without starting a tool, and the
// test sees every command the pipeline starts, in order, with the words its
// command file holds at the moment the tool starts.
#include "engine/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/classify.h"
#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/main_flow.h"
#include "flow_capture.h"
#include "flow_fixture.h"
#include "names_fixture.h"
#include "platform/platform.h"
#include "support/path.h"

namespace {

// One start of a tool as the recorder saw it.
struct started_tool {
    std::string command;  // the words of the vector, one blank between
    std::string cmdfile;  // what the command file held at the start ("" without one)
    bool operator==(const started_tool&) const = default;
};

void PrintTo(const started_tool& tool, std::ostream* out) {
    *out << "{" << testing::PrintToString(tool.command) << ", "
         << testing::PrintToString(tool.cmdfile) << "}";
}

// The recorder behind the runner's children table. The table holds plain
// functions, so what they record lives here, for the one test under way.
struct recorder {
    std::vector<started_tool> started;
    // The exit code of a program, by name; 0 for the others.
    std::map<std::string, int> exit_codes;
    // The children started and not yet collected, oldest first, and the
    // most that ran at once.
    std::deque<int*> running;
    std::size_t most_running = 0;
    // The extensions of the files in the current directory as the first
    // tool starts, sorted: which temporaries the build has made by then.
    std::vector<std::string> extensions_at_first_start;
};

recorder* recording = nullptr;

std::string read_file(const std::string& name) {
    std::FILE* stream = std::fopen(name.c_str(), "r");
    if (stream == nullptr) return "<missing>";
    return capture_read_all(stream);
}

plat_child* record_start(const plat_child_request* request) {
    started_tool tool;
    for (char* const* word = request->argv; *word != nullptr; ++word) {
        if (word != request->argv) tool.command += ' ';
        tool.command += *word;
    }
    // The command file is read now: the pipeline deletes it once the tool
    // has ended.
    if (request->argv[1] != nullptr && std::string(request->argv[1]) == "-f") {
        tool.cmdfile = read_file(request->argv[2]);
    }
    if (recording->started.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            recording->extensions_at_first_start.push_back(entry.path().extension().string());
        }
        std::sort(recording->extensions_at_first_start.begin(),
                  recording->extensions_at_first_start.end());
    }
    recording->started.push_back(tool);
    auto found = recording->exit_codes.find(request->argv[0]);
    int* child = new int(found != recording->exit_codes.end() ? found->second : 0);
    recording->running.push_back(child);
    recording->most_running = std::max(recording->most_running, recording->running.size());
    return reinterpret_cast<plat_child*>(child);
}

plat_child* record_wait_any(plat_run_result* result) {
    if (recording->running.empty()) return nullptr;
    int* child = recording->running.front();
    recording->running.pop_front();
    *result = plat_run_result{1, *child, 0, 0};
    return reinterpret_cast<plat_child*>(child);
}

void record_output(const plat_child*, const char** output, std::size_t* output_size,
                   const char** error, std::size_t* error_size) {
    *output = *error = nullptr;
    *output_size = *error_size = 0;
}

void record_interrupt(plat_child*) {}

void record_release(plat_child* child) {
    delete reinterpret_cast<int*>(child);
}

// A build of the files in a scratch directory, which is the current
// directory while the pipeline runs, with the tools recorded.
class PipelineRun : public EngineInScratchDir {
   protected:
    void SetUp() override {
        EngineInScratchDir::SetUp();
        recording = &tools;
    }
    void TearDown() override {
        recording = nullptr;
        EngineInScratchDir::TearDown();
    }

    // Runs the phases for the arguments as engine_main would after its
    // start-up, with the bare program names (no VELKBIN, no home directory)
    // and the recorder in place of the platform's process calls; the status
    // of run_phases. The clean-up runs as at the end of engine_main.
    int build(const std::vector<std::string>& arguments) {
        for (const std::string& argument : arguments) {
            if (argument[0] != '-') std::fclose(std::fopen(argument.c_str(), "w"));
        }
        feed(arguments);
        classify_inputs();
        for (int type = 1; type < TOOL_TYPE_COUNT; ++type) {
            eng.tool_progname[type] = hooks.cc_progname_func(type);
        }
        eng.runner.children = {record_start, record_wait_any, record_output, record_interrupt,
                               record_release};
        int status = run_phases();
        EXPECT_TRUE(tools.running.empty()) << "a started tool was never collected";
        engine_cleanup();
        return status;
    }

    // The commands started, each temporary name replaced by <T1>, <T2>, ...
    // in the order the names first appear, so that a test sees which tool
    // gets which file whatever the clock made of the names.
    std::vector<started_tool> commands() const {
        std::map<std::string, std::string> names;
        auto stable = [&names](const std::string& text) {
            static const std::regex temp_name("cc[0-9A-Za-z]{6}");
            std::string result;
            auto rest = text.cbegin();
            for (std::sregex_iterator it(text.begin(), text.end(), temp_name), end; it != end;
                 ++it) {
                auto [place, fresh] = names.emplace(it->str(), "");
                if (fresh) place->second = "<T" + std::to_string(names.size()) + ">";
                result.append(rest, text.cbegin() + it->position());
                result += place->second;
                rest = text.cbegin() + it->position() + it->length();
            }
            result.append(rest, text.cend());
            return result;
        };
        // The scratch directory as <dir>, with the separators of either
        // system as slashes.
        auto in_scratch = [this](std::string text) {
            std::string directory = scratch;
            std::replace(text.begin(), text.end(), '\\', '/');
            std::replace(directory.begin(), directory.end(), '\\', '/');
            for (std::size_t at; (at = text.find(directory)) != std::string::npos;) {
                text.replace(at, directory.size(), "<dir>");
            }
            return text;
        };
        std::vector<started_tool> seen;
        for (const started_tool& tool : tools.started) {
            started_tool each;
            each.command = stable(in_scratch(tool.command));
            each.cmdfile = stable(in_scratch(tool.cmdfile));
            seen.push_back(each);
        }
        return seen;
    }

    // The names in the scratch directory, sorted.
    std::vector<std::string> files_left() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::string> programs(const std::vector<started_tool>& tools) {
        std::vector<std::string> names;
        for (const started_tool& tool : tools)
            names.push_back(tool.command.substr(0, tool.command.find(' ')));
        return names;
    }

    recorder tools;
};

TEST_F(PipelineRun, a_c_build_compiles_assembles_links_and_locates) {
    EXPECT_EQ(build({"a.c"}), 0);
    // Each tool reads its words from a command file of its own, the C
    // compiler one a line. The assembly goes to a temporary name that the
    // assembler reads, the object keeps the source's name, the linked file
    // is temporary again and the locator makes a.abs of it (with its map).
    const std::vector<started_tool> expected = {
        {"balk -f <T1>.cmd", "-e\n-Ms\n-o\n<T2>.src\na.c\n"},
        {"tursk -f <T3>.cmd", "-e -o a.obj <T2>.src "},
        {"jorsk -f <T4>.cmd", "-e a.obj -lcs -lms -lfps -lrts -o<T5>.out "},
        {"wirk -f <T6>.cmd", "-e -M <T5>.out -oa.abs "},
    };
    EXPECT_EQ(commands(), expected);
    // Only the first tool's command file and output are made by then: a C
    // build reserves no name for the pre-linker's object list.
    EXPECT_EQ(tools.extensions_at_first_start, (std::vector<std::string>{".c", ".cmd", ".src"}));
    // The command files and the temporary files are gone again.
    EXPECT_EQ(files_left(), (std::vector<std::string>{"a.c"}));
}

TEST_F(PipelineRun, a_cxx_build_links_twice_around_the_muncher) {
    EXPECT_EQ(build({"a.cpp"}), 0);
    // The source through the front end (into the instantiation directory),
    // the C compiler and the assembler; the incremental link; the dump of
    // its output and the muncher, whose C compiles and assembles into one
    // more object; the final link into the same output; the locator.
    const std::vector<started_tool> expected = {
        {"fenk -f <T1>.cmd",
         "-Ms -tused --one_instantiation_per_object --instantiation_dir <dir>/Template.dir -o "
         "a.ic a.cpp "},
        {"balk -f <T2>.cmd", "-e\n-Ms\n-w\n-o\n<T3>.src\na.ic\n"},
        {"tursk -f <T4>.cmd", "-e -w -o a.obj <T3>.src "},
        {"jorsk -f <T5>.cmd", "-e a.obj -r -w0 -lcps -lcs -lms -lfps -lrts -o<T6>.out "},
        {"sarsk -f <T7>.cmd", "-e1 -o<T8>.pr <T6>.out "},
        {"gamsk -f <T9>.cmd", "-i3 -o <T10>.c <T8>.pr "},
        {"balk -f <T11>.cmd", "-e\n-Ms\n-w\n-o\n<T12>.src\n<T10>.c\n"},
        {"tursk -f <T13>.cmd", "-e -w -o <T10>.obj <T12>.src "},
        {"jorsk -f <T14>.cmd", "-e a.obj <T10>.obj -lcps -lcs -lms -lfps -lrts -o<T6>.out "},
        {"wirk -f <T15>.cmd", "-e -M <T6>.out -oa.abs "},
    };
    EXPECT_EQ(commands(), expected);
    // The pre-linker's object list is reserved before the first tool runs.
    EXPECT_NE(std::find(tools.extensions_at_first_start.begin(),
                        tools.extensions_at_first_start.end(), ".olf"),
              tools.extensions_at_first_start.end());
    // The intermediate C, the muncher's names and the instantiation
    // directory this run made are gone again.
    EXPECT_EQ(files_left(), (std::vector<std::string>{"a.cpp"}));
}

TEST_F(PipelineRun, a_failing_tool_fails_its_source_and_the_build_before_the_link) {
    tools.exit_codes["tursk"] = 1;
    // The sum of the failed tools' statuses.
    EXPECT_EQ(build({"a.c", "b.c"}), 2);
    // A failing source keeps no other from compiling; nothing is linked.
    EXPECT_EQ(programs(commands()), (std::vector<std::string>{"balk", "tursk", "balk", "tursk"}));
    EXPECT_EQ(files_left(), (std::vector<std::string>{"a.c", "b.c"}));
}

TEST_F(PipelineRun, with_two_slots_two_tools_run_at_once_first_tools_first) {
    EXPECT_EQ(build({"-j2", "a.c", "b.c", "c.asm"}), 0);
    // Both C compilers start before either ends; the slot a.c's compiler
    // frees goes to the first tool of the chain not yet begun (the assembly
    // source's assembler), the next ones to the assemblers of a.c and b.c,
    // the earliest first. The link waits for all.
    EXPECT_EQ(tools.most_running, 2u);
    std::vector<started_tool> seen = commands();
    EXPECT_EQ(programs(seen), (std::vector<std::string>{"balk", "balk", "tursk", "tursk", "tursk",
                                                        "jorsk", "wirk"}));
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_NE(seen[0].cmdfile.find("a.c\n"), std::string::npos) << seen[0].cmdfile;
    EXPECT_NE(seen[1].cmdfile.find("b.c\n"), std::string::npos) << seen[1].cmdfile;
    EXPECT_NE(seen[2].cmdfile.find("c.asm"), std::string::npos) << seen[2].cmdfile;
    EXPECT_NE(seen[3].cmdfile.find("-o a.obj"), std::string::npos) << seen[3].cmdfile;
    EXPECT_NE(seen[4].cmdfile.find("-o b.obj"), std::string::npos) << seen[4].cmdfile;
    EXPECT_NE(seen[5].cmdfile.find("a.obj b.obj c.obj"), std::string::npos) << seen[5].cmdfile;
    EXPECT_EQ(files_left(), (std::vector<std::string>{"a.c", "b.c", "c.asm"}));
}

}  // namespace
