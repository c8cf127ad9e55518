// C builds from source to absolute file: the words each tool receives, the
// "-v" echo, the command files, the stop options, "-E", "-tmp" and the files
// a build leaves behind.
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using BuildC = E2eFixture;

// The temporary names differ from run to run, so they are read out of the recorded words first and
// then expected in the next tool's words. That ties the chain together: what balk writes must be
// what tursk reads, and what jorsk writes must be what wirk reads.
TEST_F(BuildC, typical_request_word_for_word) {
    e2e_write_file(box, "a.c", "int main(void) { return 0; }\n");
    e2e_result r = e2e_velk(box, {"-v", "a.c"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // ASSERT rather than EXPECT, because everything below indexes records 0 to 3 and would read
    // past the end if a tool had not run.
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "jorsk", "wirk"}));

    const words& cc = r.records[0].words;
    // The count is fixed before cc[3] is read; the comparison of the whole list below then shows
    // that word 3 really is the one after "-o".
    ASSERT_EQ(cc.size(), 5u);
    const std::string assembly = cc[3];
    EXPECT_TRUE(e2e_is_temp_name(assembly, box.tmp_dir, ".src")) << assembly;
    EXPECT_EQ(cc, (words{"-e", "-Ms", "-o", assembly, "a.c"}));
    EXPECT_EQ(r.records[1].words, (words{"-e", "-o", "a.obj", assembly}));
    const words& link = r.records[2].words;
    ASSERT_EQ(link.size(), 7u);
    // jorsk takes its output joined to the option, so the first two characters, "-o", are cut off
    // to get the bare path. Word 6 is the last of seven: "-e", the object, four libraries and the
    // output.
    const std::string linked = link[6].substr(2);
    EXPECT_TRUE(e2e_is_temp_name(linked, box.tmp_dir, ".out")) << linked;
    EXPECT_EQ(link, (words{"-e", "a.obj", "-lcs", "-lms", "-lfps", "-lrts", "-o" + linked}));
    EXPECT_EQ(r.records[3].words, (words{"-e", "-M", linked, "-oa.abs"}));

    // Each command is echoed in full before it runs, never the command-file form.
    std::string echo;
    const char* tools[] = {"balk", "tursk", "jorsk", "wirk"};
    for (int i = 0; i < 4; ++i) echo += echo_line(tool_path_word(tools[i]), r.records[i].words);
    EXPECT_EQ(r.out, echo);

    // Every tool read its words from a temporary command file given with -f;
    // the C compiler's holds one word a line, the others' are blank-separated.
    for (const e2e_record& record : r.records) {
        SCOPED_TRACE(record.tool);
        EXPECT_EQ(record.program, tool_path_word(record.tool));
        ASSERT_TRUE(record.has_cmdfile);
        // args is the command line the tool was started with, just two words, while words holds
        // what it was asked to do through the command file.
        EXPECT_EQ(record.args, (words{"-f", record.cmdfile}));
        EXPECT_TRUE(e2e_is_temp_name(record.cmdfile, box.tmp_dir, ".cmd")) << record.cmdfile;
    }
    // The command files are deleted by the end of the run, so their text is checked from the
    // record and not from disk. Only this text has line ends and goes through e2e_text_bytes.
    EXPECT_EQ(r.records[0].cmdtext, e2e_text_bytes("-e\n-Ms\n-o\n" + assembly + "\na.c\n"));
    // Each word is followed by a blank, the last one too, hence the blank at the end.
    EXPECT_EQ(r.records[1].cmdtext, "-e -o a.obj " + assembly + " ");

    // What the user asked for stays; the assembly file, the linked file and
    // the command files are gone.
    EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.abs", "a.c", "a.map", "a.obj"}));
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

TEST_F(BuildC, stop_options_name_and_keep_the_last_product) {
    struct stop_case {
        words args;
        words tools;
        words files;  // the working directory afterwards
        std::string err;
    };
    // Expected only where each source yields its own product, as with -c or -cs and two sources.
    // The products then keep their derived names, and the warning leaves the status at 0.
    const std::string ignored = "velk: W 029: -o option ignored for multiple source files\n";
    // Both sources exist in each row, so b.c is listed even when only a.c is built. The file lists
    // are compared element by element and must be in sorted order.
    const stop_case cases[] = {
        {{"-c", "a.c"}, {"balk", "tursk"}, {"a.c", "a.obj", "b.c"}, ""},
        {{"-c", "-o", "x.obj", "a.c"}, {"balk", "tursk"}, {"a.c", "b.c", "x.obj"}, ""},
        {{"-c", "-o", "x.obj", "a.c", "b.c"},
         {"balk", "tursk", "balk", "tursk"},
         {"a.c", "a.obj", "b.c", "b.obj"},
         ignored},
        {{"-cs", "a.c"}, {"balk"}, {"a.c", "a.src", "b.c"}, ""},
        {{"-cs", "-o", "x.src", "a.c"}, {"balk"}, {"a.c", "b.c", "x.src"}, ""},
        {{"-cs", "-o", "x.src", "a.c", "b.c"},
         {"balk", "balk"},
         {"a.c", "a.src", "b.c", "b.src"},
         ignored},
        {{"-cl", "a.c"}, {"balk", "tursk", "jorsk"}, {"a.c", "a.obj", "a.out", "b.c"}, ""},
        {{"-cl", "-o", "x.out", "a.c"},
         {"balk", "tursk", "jorsk"},
         {"a.c", "a.obj", "b.c", "x.out"},
         ""},
        // Only the product of one source can take the -o name: linked, it stays.
        {{"-cl", "-o", "x.out", "a.c", "b.c"},
         {"balk", "tursk", "balk", "tursk", "jorsk"},
         {"a.c", "a.obj", "b.c", "b.obj", "x.out"},
         ""},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Each row needs its own sandbox, as the directory listing is compared exactly: the a.obj
        // left by the first row would fail the second, which expects only a.c, b.c and x.obj.
        ASSERT_TRUE(fresh_sandbox(&box, "stop"));
        e2e_write_file(box, "a.c", "int a;\n");
        e2e_write_file(box, "b.c", "int b;\n");
        e2e_result r = e2e_velk(box, c.args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(e2e_tool_sequence(r), c.tools);
        EXPECT_EQ(e2e_list_files(box.work_dir), c.files);
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

TEST_F(BuildC, cc_stops_at_the_intermediate_c) {
    struct cc_case {
        words args;
        words outputs;
        std::string err;
    };
    const cc_case cases[] = {
        {{"-cc", "a.cc"}, {"a.ic"}, ""},
        {{"-cc", "-o", "x.ic", "a.cc"}, {"x.ic"}, ""},
        {{"-cc", "-o", "x.ic", "a.cc", "b.cc"},
         {"a.ic", "b.ic"},
         "velk: W 029: -o option ignored for multiple source files\n"},
    };
    for (const cc_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_TRUE(fresh_sandbox(&box, "cc"));
        e2e_write_file(box, "a.cc", "int a;\n");
        e2e_write_file(box, "b.cc", "int b;\n");
        e2e_result r = e2e_velk(box, c.args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        // Collected in the order of the runs. If no tool ran, this stays empty and the comparison
        // below fails, so the loop cannot pass without checking anything.
        words front_end_outputs;
        for (const e2e_record& record : r.records) {
            EXPECT_EQ(record.tool, "fenk");
            front_end_outputs.push_back(word_after(record.words, "-o"));
        }
        EXPECT_EQ(front_end_outputs, c.outputs);
        // The words only show what name was asked for; this shows that the file was kept after the
        // run.
        for (const std::string& output : c.outputs) EXPECT_TRUE(e2e_file_exists(box, output));
    }
}

TEST_F(BuildC, preprocessing_only_writes_the_preprocessed_files) {
    struct pp_case {
        std::string option;
        std::string front_end_word;
        std::string compiler_word;
    };
    // The compiler gets the option unchanged, but the front end gets "-M" when it contains an "m"
    // and "-E" otherwise; the "l" makes no difference to it.
    const pp_case cases[] = {
        {"-E", "-E", "-E"},
        {"-Em", "-M", "-Em"},
        {"-El", "-E", "-El"},
        {"-Eml", "-M", "-Eml"},
    };
    for (const pp_case& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(fresh_sandbox(&box, "pp"));
        e2e_write_file(box, "a.cc", "int a;\n");
        e2e_write_file(box, "sub/b.c", "int b;\n");
        e2e_write_file(box, "c.asm", "nop\n");
        e2e_result r = e2e_velk(box, {c.option, "-o", "ignored.abs", "a.cc", "sub/b.c", "c.asm"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // The assembly source is not processed and nothing is linked.
        ASSERT_EQ(e2e_tool_sequence(r), (words{"fenk", "balk"}));
        const words& front_end = r.records[0].words;
        EXPECT_EQ(front_end.back(), "a.cc");
        // The option stands just before the last three words, as in "-E -o a.i a.cc", so it is the
        // fourth from the end.
        EXPECT_EQ(front_end[front_end.size() - 4], c.front_end_word);
        EXPECT_EQ(word_after(front_end, "-o"), "a.i");
        // A C++ source makes this a C++ build: the C compiler's warnings are off.
        const words& compiler = r.records[1].words;
        EXPECT_EQ(compiler, (words{"-e", "-Ms", c.compiler_word, "-w", "-o", "b.i", "sub/b.c"}));
        // b.i lands in the working directory and not beside its source in sub/. The name given
        // with -o is not used, although there are two products it could have applied to.
        EXPECT_EQ(e2e_list_files(box.work_dir),
                  (words{"a.cc", "a.i", "b.i", "c.asm", "sub/", "sub/b.c"}));
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

TEST_F(BuildC, tmp_keeps_the_intermediate_files_in_the_current_directory) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_result r = e2e_velk(box, {"-tmp", "a.c"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "jorsk", "wirk"}));
    // With -tmp the name is derived from the source instead of being a temporary one, so it can be
    // compared literally.
    EXPECT_EQ(word_after(r.records[0].words, "-o"), "a.src");
    EXPECT_EQ(r.records[2].words.back(), "-oa.out");
    // The locator must be given the same kept file that the linker wrote.
    EXPECT_TRUE(has_word(r.records[3].words, "a.out"));
    EXPECT_EQ(e2e_list_files(box.work_dir),
              (words{"a.abs", "a.c", "a.map", "a.obj", "a.out", "a.src"}));
    // The command files are not intermediate files: they go all the same.
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

TEST_F(BuildC, only_objects_and_linked_files_go_to_the_linker_and_locator) {
    e2e_write_file(box, "a.obj", "object\n");
    e2e_write_file(box, "lib.lib", "library\n");
    e2e_write_file(box, "pre.out", "linked\n");
    e2e_result r = e2e_velk(box, {"a.obj", "lib.lib", "pre.out", "-nolib"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"jorsk", "wirk"}));
    const words& link = r.records[0].words;
    // -nolib removes the four library words: "-e", three input files and the output make five,
    // against seven in the typical build with one object.
    ASSERT_EQ(link.size(), 5u);
    EXPECT_EQ(words(link.begin(), link.begin() + 4), (words{"-e", "a.obj", "lib.lib", "pre.out"}));
    const std::string linked = link[4].substr(2);
    // pre.out goes to the linker and also to the locator, ahead of the newly linked file. The
    // absolute file takes its name from the first input, a.obj.
    EXPECT_EQ(r.records[1].words, (words{"-e", "-M", "pre.out", linked, "-oa.abs"}));

    // Linked files alone are only located.
    e2e_result located = e2e_velk(box, {"pre.out"});
    ASSERT_EQ(located.exit_code, 0) << located.err;
    // Without an object or library there is nothing to link, so jorsk does not run, and the output
    // is named after pre.out.
    ASSERT_EQ(e2e_tool_sequence(located), words{"wirk"});
    EXPECT_EQ(located.records[0].words, (words{"-e", "-M", "pre.out", "-opre.abs"}));
}

TEST_F(BuildC, abs_list_compiles_every_source_again_after_locating) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "b.asm", "nop\n");
    e2e_result r = e2e_velk(box, {"-al", "-nomap", "a.c", "b.asm"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The first pass is balk and tursk for a.c, tursk alone for b.asm, then jorsk and wirk; the
    // last three runs repeat the pass over the sources without linking again.
    EXPECT_EQ(e2e_tool_sequence(r),
              (words{"balk", "tursk", "tursk", "jorsk", "wirk", "balk", "tursk", "tursk"}));
    // -al wants the map, -nomap notwithstanding.
    EXPECT_TRUE(has_word(r.records[4].words, "-M"));
    // Each source is named once per pass, so two sources and two passes give four lines.
    EXPECT_EQ(r.out, "a.c:\nb.asm:\na.c:\nb.asm:\n");
}

}  // namespace
