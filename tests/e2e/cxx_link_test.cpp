// The C++ link: incremental link, dump, muncher, compilation of the
// muncher's C file, final link; and where it stops when a step fails.
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using CxxLink = E2eFixture;

// Order matters here: the tests compare whole word lists, and both links take these libraries
// after the objects.
const words cxx_libs = {"-lcps", "-lcs", "-lms", "-lfps", "-lrts"};

// Takes head by value, so the caller's list stays unchanged and calls can be nested to build one
// expected command.
words joined(words head, const words& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Temporary names cannot be known in advance, so each is read from the command that writes it and
// then expected in the command that reads it. This ties the steps together, from the linked file
// through dump, munched C and assembly to the object in the final link.
TEST_F(CxxLink, munching_sequence_between_the_two_links) {
    for (bool keep_warnings : {false, true}) {
        SCOPED_TRACE(keep_warnings ? "-wc++" : "default");
        ASSERT_TRUE(fresh_sandbox(&box, "munch"));
        e2e_write_file(box, "a.cc", "int a;\n");
        words args = {"a.cc"};
        if (keep_warnings) args.insert(args.begin(), "-wc++");
        e2e_result r = e2e_velk(box, args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // The record indexes below name the right steps only while this sequence holds, so a
        // mismatch ends the test here.
        ASSERT_EQ(e2e_tool_sequence(r), (words{"fenk", "balk", "tursk", "hovsk", "jorsk", "sarsk",
                                               "gamsk", "balk", "tursk", "jorsk", "wirk"}));
        // C and assembler warnings are off in a C++ build unless -wc++.
        for (int run : {1, 2, 7, 8}) {
            // Runs 1 and 2 compile and assemble the source, 7 and 8 the muncher's C.
            EXPECT_EQ(has_word(r.records[run].words, "-w"), !keep_warnings) << run;
        }
        EXPECT_EQ(r.records[1].words.back(), "a.ic");

        const words& first = r.records[4].words;
        // The output is one word with the name attached to -o, so dropping two characters leaves
        // the name.
        const std::string linked = first.back().substr(2);
        EXPECT_TRUE(e2e_is_temp_name(linked, box.tmp_dir, ".out")) << linked;
        // Without -wc++ the incremental link also gets -w0; the final link has the same words
        // either way.
        words incremental =
            keep_warnings ? words{"-e", "a.obj", "-r"} : words{"-e", "a.obj", "-r", "-w0"};
        EXPECT_EQ(first, joined(joined(incremental, cxx_libs), {"-o" + linked}));

        const words& dump = r.records[5].words;
        ASSERT_EQ(dump.size(), 3u);
        const std::string dumped = dump[1].substr(2);
        EXPECT_TRUE(e2e_is_temp_name(dumped, box.tmp_dir, ".pr")) << dumped;
        EXPECT_EQ(dump, (words{"-e1", "-o" + dumped, linked}));

        const words& munch = r.records[6].words;
        ASSERT_EQ(munch.size(), 4u);
        const std::string munched = munch[2];
        EXPECT_TRUE(e2e_is_temp_name(munched, box.tmp_dir, ".c")) << munched;
        EXPECT_EQ(munch, (words{"-i3", "-o", munched, dumped}));

        // The muncher's C is compiled like C from the front end; its object
        // lands in the current directory and joins the final link before
        // the libraries.
        const words& cc = r.records[7].words;
        const std::string assembly = word_after(cc, "-o");
        EXPECT_TRUE(e2e_is_temp_name(assembly, box.tmp_dir, ".src")) << assembly;
        EXPECT_EQ(cc.back(), munched);
        // The last ten characters are an eight-character stem and ".c": "abcdefgh.c" gives
        // "abcdefgh.obj".
        const std::string object = munched.substr(munched.size() - 10, 8) + ".obj";
        const words& as = r.records[8].words;
        EXPECT_EQ(words(as.end() - 3, as.end()), (words{"-o", object, assembly}));
        // The final link drops -r and writes to the same temporary file as the incremental one,
        // which wirk then reads.
        EXPECT_EQ(r.records[9].words,
                  joined(joined({"-e", "a.obj", object}, cxx_libs), {"-o" + linked}));
        EXPECT_EQ(r.records[10].words, (words{"-e", "-M", linked, "-oa.abs"}));

        // The munched object is not in this list: it is deleted after the link, while a.obj stays.
        EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.abs", "a.cc", "a.map", "a.obj", "a.ti"}));
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

TEST_F(CxxLink, a_failing_munching_step_skips_the_final_link) {
    struct fail_case {
        std::string tool;
        words tools;
    };
    // Each row ends with the tool that fails. For jorsk that is already the incremental link, so
    // its second run is never reached.
    const fail_case cases[] = {
        {"jorsk", {"fenk", "balk", "tursk", "hovsk", "jorsk"}},
        {"sarsk", {"fenk", "balk", "tursk", "hovsk", "jorsk", "sarsk"}},
        {"gamsk", {"fenk", "balk", "tursk", "hovsk", "jorsk", "sarsk", "gamsk"}},
    };
    for (const fail_case& c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_TRUE(fresh_sandbox(&box, "munchfail"));
        e2e_write_file(box, "a.cc", "int a;\n");
        e2e_result r = run_with_env(box, {"a.cc"}, {e2e_set("VELK_STANDIN_FAIL", c.tool + "=1")});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(e2e_tool_sequence(r), c.tools);
        // Whatever was named on the way is deleted.
        EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.cc", "a.obj", "a.ti"}));
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

TEST_F(CxxLink, nolib_links_no_target_library) {
    e2e_write_file(box, "a.cc", "int a;\n");
    e2e_result r = e2e_velk(box, {"-nolib", "a.cc"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"fenk", "balk", "tursk", "hovsk", "jorsk", "sarsk",
                                           "gamsk", "balk", "tursk", "jorsk", "wirk"}));
    // Steps 4 and 9 are the two links. The command line names no library, so a word starting with
    // -l could only be a target library.
    for (int link : {4, 9}) {
        for (const std::string& word : r.records[link].words)
            EXPECT_NE(word.rfind("-l", 0), 0u) << word;
    }
    // Nor the pre-linker.
    EXPECT_FALSE(has_word(r.records[3].words, "--"));
}

}  // namespace
