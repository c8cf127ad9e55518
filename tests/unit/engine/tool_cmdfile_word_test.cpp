// Words written into tool command files come back from the tools'
// command-file reader exactly as the engine meant them, whatever quote
// characters, tabs, blanks and backslashes they hold, with the target's
// writer (one word a line for the C compiler, blank-separated for the
// others) and with the engine's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/tool.h"
#include "flow_capture.h"
#include "flow_fixture.h"
#include "startup/argfile.h"

namespace {

class cmdfile_word : public flow_engine {
   protected:
    void SetUp() override {
        flow_engine::SetUp();
        file = test_scratch_dir() + "/words.cmd";
        // The tools' reader has no filter of the control program's.
        argfile_set_filter(nullptr);
    }
    void TearDown() override {
        std::remove(file.c_str());
        flow_engine::TearDown();
    }

    // The words written for the tool type, then read back as a tool does.
    std::vector<std::string> round_trip(int tool_type, const std::vector<std::string>& words) {
        FILE* stream = std::fopen(file.c_str(), "w");
        for (const std::string& word : words) tool_write_word(tool_type, stream, word.c_str());
        std::fclose(stream);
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

TEST_F(cmdfile_word, every_word_reads_back_with_every_writer) {
    for (int tool_type : {TOOL_CC, TOOL_ASM}) {
        SCOPED_TRACE(tool_type);
        // One word at a time, followed by a plain word that a mishandled
        // line end or quote would swallow.
        for (const std::string& word : nasty_words) {
            EXPECT_EQ(round_trip(tool_type, {word, "next"}), (std::vector<std::string>{word, "next"}))
                << "[" << word << "]";
        }
        EXPECT_EQ(round_trip(tool_type, nasty_words), nasty_words);
    }
    hooks.cc_cmdfile_write_func = nullptr;
    EXPECT_EQ(round_trip(TOOL_CC, nasty_words), nasty_words);
}

TEST_F(cmdfile_word, ordinary_words_are_written_as_the_writer_writes_them) {
    FILE* stream = std::fopen(file.c_str(), "w");
    for (const char* word : {"-e", "a b.c", "C:\\dir\\x.c", "it's"}) {
        tool_write_word(TOOL_CC, stream, word);
    }
    std::fclose(stream);
    EXPECT_EQ(read(), "-e\n\"a b.c\"\nC:\\dir\\x.c\n\"it's\"\n");
}

TEST_F(cmdfile_word, a_word_with_a_line_end_is_found_after_the_program_path) {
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
