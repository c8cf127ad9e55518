// One tool run: for a target that leaves the command line and the command
// file to the engine, the built-in builder's words by tool type, the default
// command-file option and writer, and a tool that takes no command file; and
// the words of a command file, which come back from the tools' reader as the
// engine meant them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/names.h"
#include "engine/tool.h"
#include "flow_capture.h"
#include "flow_fixture.h"
#include "platform/capture.h"
#include "platform/platform.h"
#include "startup/argfile.h"
#include "support/path.h"

namespace {

class ToolDefaults : public FlowEngine {
   protected:
    void SetUp() override {
        FlowEngine::SetUp();
        plat_unsetenv("VELKBIN");
        // The engine's own builder, command-file option and writer.
        hooks.cc_cmdline_func = nullptr;
        hooks.cc_cmdfile_opt_func = nullptr;
        hooks.cc_cmdfile_write_func = nullptr;
        for (int type = 1; type < TOOL_TYPE_COUNT; ++type) {
            dstring_free(eng.tool_progname[type]);
            eng.tool_progname[type] = dstring_new("t");
        }
    }

    // run_tool with new names for the files and the words as options;
    // everything made for it is released again.
    static int run_request(int tool_type, const std::vector<std::string>& options,
                           const char* input, const char* output, const char* aux) {
        strlist* list = strlist_new(4);
        for (const std::string& word : options) strlist_add(list, dstring_new(word.c_str()));
        dstring* names[] = {name(input), name(output), name(aux)};
        int status = run_tool(tool_type, list, names[0], names[1], names[2], 0);
        for (dstring* each : names) dstring_free(each);
        strlist_destroy(list, strlist_release_dstring);
        return status;
    }

   private:
    static dstring* name(const char* text) { return text != nullptr ? dstring_new(text) : nullptr; }
};

struct builder_case {
    int tool_type;
    int preprocess_mode;
    int error_files;
    const char* input;
    const char* output;
    const char* aux;
    const char* echo;
};

TEST_F(ToolDefaults, builtin_builder_words_by_tool_type) {
    const builder_case cases[] = {
        {TOOL_ASM, 0, 0, "a.src", "a.obj", nullptr, "+ t -o a.obj -x a.src\n"},
        {TOOL_CC, 0, 1, "a.c", "a.src", nullptr, "+ t -o a.src -err -x a.c\n"},
        {TOOL_CXX, PP_ONLY, 0, "a.cc", "a.i", nullptr, "+ t --output a.i -x a.cc\n"},
        {TOOL_CXX, 0, 1, "sub/a.b.cc", "a.ic", nullptr,
         "+ t -o a.ic --error_output a.b.ecp -x sub/a.b.cc\n"},
        // A POSIX shell would drop the backslash: the echo quotes it there.
        {TOOL_CXX, 0, 1, nullptr, "x\\b.ic", nullptr,
         plat_posix_shell() ? "+ t -o 'x\\b.ic' --error_output b.ecp -x\n"
                            : "+ t -o x\\b.ic --error_output b.ecp -x\n"},
        {TOOL_CXX, 0, 1, nullptr, nullptr, nullptr, "+ t -x\n"},
        {TOOL_LINK, 0, 1, nullptr, "a.out", nullptr, "+ t -oa.out -err -x\n"},
        {TOOL_LC, 0, 1, nullptr, "a.abs", nullptr, "+ t -oa.abs -err -x\n"},
        {TOOL_DUMP, 0, 1, "a.out", "a.pr", nullptr, "+ t -o a.pr -x -e1 a.out\n"},
        {TOOL_MUNCH, 0, 1, "a.pr", "a.c", nullptr, "+ t -o a.c -x a.pr\n"},
        {TOOL_PRELINK, 0, 0, nullptr, nullptr, nullptr, "+ t -x\n"},
        // The auxiliary file goes before the input.
        {TOOL_ASM, 0, 0, "a.src", "a.obj", "a.map", "+ t -o a.obj -x a.map a.src\n"},
    };
    for (const builder_case& c : cases) {
        SCOPED_TRACE(c.echo);
        captured_run run = run_captured([&] {
            eng.verbose = eng.dry_run = 1;
            eng.preprocess_mode = c.preprocess_mode;
            eng.error_files = c.error_files;
            std::exit(run_request(c.tool_type, {"-x"}, c.input, c.output, c.aux));
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.echo);
    }
}

TEST_F(ToolDefaults, target_places_the_auxiliary_file) {
    hooks.cc_input_args_func = [](strlist* command, dstring* input, dstring* aux) {
        dstring* word = dstring_new("aux=");
        dstring_add_ds(word, aux);
        dstring_add(word, ",in=");
        dstring_add_ds(word, input);
        strlist_add(command, word);
    };
    captured_run run = run_captured([&] {
        eng.verbose = eng.dry_run = 1;
        std::exit(run_request(TOOL_ASM, {}, "a.src", "a.obj", "a.map"));
    });
    EXPECT_EQ(run.out, "+ t -o a.obj aux=a.map,in=a.src\n");
}

// A tool directory with one program, "t" (tests/unit/engine/tool), that
// copies what it received into files beside itself and exits with the
// status in T_STATUS.
class ToolRuns : public ToolDefaults {
   protected:
    void SetUp() override {
        ToolDefaults::SetUp();
        dir = test_scratch_dir();
        ASSERT_EQ(plat_copy_file(VELK_RECORDING_TOOL, (dir + "/" + program).c_str()), 0);
        plat_setenv("VELKBIN", dir.c_str());
        plat_setenv("TMPDIR", dir.c_str());
    }

    void TearDown() override {
        plat_unsetenv("VELKBIN");
        plat_unsetenv("T_STATUS");
        if (!dir.empty()) remove_tree(dir.c_str());
        ToolDefaults::TearDown();
    }

    std::string read(const std::string& file) {
        std::FILE* stream = std::fopen((dir + "/" + file).c_str(), "r");
        if (stream == nullptr) return "<missing>";
        return capture_read_all(stream);
    }

    // The names in the tool directory other than the program and its copies.
    std::vector<std::string> leftovers() {
        std::vector<std::string> names;
        const char* entry = nullptr;
        plat_listing* listing = plat_listing_open((dir + "/*.*").c_str(), &entry);
        for (; entry != nullptr; entry = plat_listing_next(listing)) {
            std::string each = entry;
            if (each != "." && each != ".." && each != program && each != "args.txt" &&
                each != "cmdfile.txt") {
                names.push_back(each);
            }
        }
        plat_listing_close(listing);
        return names;
    }

    const std::vector<std::string> words = {"plain", "has blank", "\"quoted already\"",
                                            "tab\there"};
    const std::string program = std::string("t") + plat_exe_suffix();
    std::string dir;
};

TEST_F(ToolRuns, default_command_file_holds_one_word_a_line) {
    plat_setenv("T_STATUS", "7");
    int status = run_request(TOOL_ASM, words, "in.src", "out.obj", nullptr);
    EXPECT_EQ(status, 7);
    EXPECT_EQ(read("cmdfile.txt"),
              "-o\nout.obj\nplain\n\"has blank\"\n'\"quoted\nalready\"'\n'tab\there'\nin.src\n");
    std::string args = read("args.txt");
    EXPECT_EQ(args.substr(0, 3), "-f\n");
    // The tool has ended: its command file waits to be deleted while the
    // next tool runs.
    EXPECT_EQ(strlist_count(eng.running_cmdfiles), 0u);
    std::vector<std::string> first = leftovers();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(args.find(first[0]), std::string::npos) << args;
    ASSERT_EQ(strlist_count(eng.deletions_due), 1u);

    // It went while the next one ran, whose own waits in turn; the
    // clean-up deletes what waits.
    EXPECT_EQ(run_request(TOOL_ASM, words, "in.src", "out.obj", nullptr), 7);
    std::vector<std::string> second = leftovers();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    remove_run_files();
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(ToolRuns, a_tool_without_command_file_gets_its_words_directly) {
    hooks.cc_cmdfile_opt_func = [](int, dstring*, const char**, dstring**) { return 0; };
    int status = run_request(TOOL_ASM, words, "in.src", "out.obj", nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read("args.txt"),
              "-o\nout.obj\nplain\nhas blank\n\"quoted already\"\ntab\there\nin.src\n");
    EXPECT_EQ(read("cmdfile.txt"), "<missing>");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Words written into tool command files come back from the tools'
// command-file reader exactly as the engine meant them, whatever quote
// characters, tabs, blanks and backslashes they hold, with the target's
// writer (one word a line for the C compiler, blank-separated for the
// others) and with the engine's own.
class CmdfileWord : public FlowEngine {
   protected:
    void SetUp() override {
        FlowEngine::SetUp();
        file = test_scratch_dir() + "/words.cmd";
        // The tools' reader has no filter of the control program's.
        argfile_set_filter(nullptr);
    }
    void TearDown() override {
        std::remove(file.c_str());
        FlowEngine::TearDown();
    }

    // Writes the command file's text as the run does, and releases it.
    void write_file(dstring* text) {
        FILE* stream = std::fopen(file.c_str(), "w");
        std::fputs(dstring_text(text), stream);
        std::fclose(stream);
        dstring_free(text);
    }

    // The words written for the tool type, then read back as a tool does.
    std::vector<std::string> round_trip(int tool_type, const std::vector<std::string>& words) {
        dstring* text = dstring_new("");
        for (const std::string& word : words) tool_write_word(tool_type, text, word.c_str());
        write_file(text);
        // Read in a child: the reader ends the process on a malformed file.
        captured_run run = run_captured([&] {
            std::string option = "-f";
            char* given[] = {const_cast<char*>("tool"), option.data(), file.data(), nullptr};
            int count = 3;
            char** expanded = given;
            argfile_expand(&count, &expanded);
            for (int i = 1; i < count; ++i) std::printf("%s%c", expanded[i], '\0');
        });
        EXPECT_EQ(run.status, CAPTURE_RETURNED) << run.err;
        std::vector<std::string> read;
        for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\0', at) + 1) {
            read.push_back(run.out.substr(at, run.out.find('\0', at) - at));
        }
        return read;
    }

    std::string read() {
        std::FILE* stream = std::fopen(file.c_str(), "r");
        return stream != nullptr ? capture_read_all(stream) : "<missing>";
    }

    std::string file;
};

const std::vector<std::string> nasty_words = {
    "plain",
    "",
    "it's.c",
    "q\"x.c",
    "-DVERSION=\"1.0\"",
    "-IC:\\inc\\",
    "a b",
    "C:\\my dir\\",
    "tab\there",
    "both ' and \" quotes",
    "'",
    "x\"",
    "\\",
    "a\\\"b",
    "end\\'",
    "-I\"C:\\my dir\\\"",
    "x\\ y'",
    "a\\\\ b\"",
    "  lead and trail  '",
    "\"x\".c",
    "\"quoted already\"",
    "\"",
};

TEST_F(CmdfileWord, every_word_reads_back_with_every_writer) {
    for (int tool_type : {TOOL_CC, TOOL_ASM}) {
        SCOPED_TRACE(tool_type);
        // One word at a time, followed by a plain word that a mishandled
        // line end or quote would swallow.
        for (const std::string& word : nasty_words) {
            EXPECT_EQ(round_trip(tool_type, {word, "next"}),
                      (std::vector<std::string>{word, "next"}))
                << "[" << word << "]";
        }
        EXPECT_EQ(round_trip(tool_type, nasty_words), nasty_words);
    }
    hooks.cc_cmdfile_write_func = nullptr;
    EXPECT_EQ(round_trip(TOOL_CC, nasty_words), nasty_words);
}

TEST_F(CmdfileWord, ordinary_words_are_written_as_the_writer_writes_them) {
    dstring* text = dstring_new("");
    for (const char* word : {"-e", "a b.c", "C:\\dir\\x.c", "it's"}) {
        tool_write_word(TOOL_CC, text, word);
    }
    write_file(text);
    EXPECT_EQ(read(), "-e\n\"a b.c\"\nC:\\dir\\x.c\n\"it's\"\n");
}

TEST_F(CmdfileWord, a_word_with_a_line_end_is_found_after_the_program_path) {
    strlist* command = strlist_new(4);
    for (const char* word : {"prog\nram", "-e", "a b"}) strlist_add(command, dstring_new(word));
    EXPECT_EQ(tool_unwritable_word(command), nullptr);
    strlist_add(command, dstring_new("x\ry"));
    strlist_add(command, dstring_new("u\nv"));
    ASSERT_NE(tool_unwritable_word(command), nullptr);
    EXPECT_STREQ(tool_unwritable_word(command), "x\ry");
    strlist_destroy(command, strlist_release_dstring);
}

}  // namespace
