// Names with blanks everywhere a build puts them: the sources, the
// temporary directory and the tool directory.
#include <string>
#include <vector>

#include "platform/capture.h"
#include "tests/e2e/build_words.h"

namespace {

using BuildPaths = E2eFixture;

// Follows one source through the four tools: the intermediate file names are generated, so each is
// read from the tool that writes it and then expected in the words of the tool that reads it.
TEST_F(BuildPaths, blanks_in_sources_temporary_and_tool_directories) {
    const std::string tmp = box.root + "/t m p";
    const std::string bin = box.root + "/tool bin";
    e2e_make_dir(box, tmp);
    e2e_make_dir(box, bin);
    e2e_install_tools(bin);
    e2e_write_file(box, "my src/a b.c", "int a;\n");

    // The -D word holds no blank, only a semicolon and parentheses, so it stays bare in the
    // command file but is quoted in the echo.
    e2e_result r = run_with_env(box, {"-v", "-DX=(a;b)", "my src/a b.c"},
                                {e2e_set("TMPDIR", tmp), e2e_set("VELKBIN", bin)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Must stop the test on a mismatch, since records 0 to 3 are indexed below.
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "jorsk", "wirk"}));

    // The program path goes to the child as it is and is started from there.
    for (const e2e_record& record : r.records) {
        EXPECT_EQ(record.program, e2e_tool_word(bin, record.tool));
    }
    const words& cc = r.records[0].words;
    ASSERT_EQ(cc.size(), 6u);
    const std::string assembly = cc[4];
    EXPECT_TRUE(e2e_is_temp_name(assembly, tmp, ".src")) << assembly;
    EXPECT_EQ(cc, (words{"-e", "-DX=(a;b)", "-Ms", "-o", assembly, "my src/a b.c"}));
    // One word a line, in quotes where it holds a blank.
    EXPECT_EQ(r.records[0].cmdtext,
              e2e_text_bytes("-e\n-DX=(a;b)\n-Ms\n-o\n\"" + assembly + "\"\n\"my src/a b.c\"\n"));
    EXPECT_EQ(r.records[1].words, (words{"-e", "-DX=(a;b)", "-o", "a b.obj", assembly}));
    // The last word joins a two-character option to the path, so dropping two characters leaves
    // the path.
    const std::string linked = r.records[2].words.back().substr(2);
    EXPECT_TRUE(e2e_is_temp_name(linked, tmp, ".out")) << linked;
    EXPECT_EQ(r.records[3].words, (words{"-e", "-M", linked, "-oa b.abs"}));

    // The echo quotes blanks, semicolons and parentheses.
    size_t first_line_end = r.out.find('\n');
    // The echoed line is compared with its newline; without one, npos + 1 wraps to 0 and the empty
    // text fails to match.
    EXPECT_EQ(r.out.substr(0, first_line_end + 1),
              echo_line(e2e_tool_word(bin, "balk"),
                        {"-e", "-DX=(a;b)", "-Ms", "-o", assembly, "my src/a b.c"}));

    // The products land in the working directory under the source's base name, not beside the
    // source in "my src".
    EXPECT_EQ(e2e_list_files(box.work_dir),
              (words{"a b.abs", "a b.map", "a b.obj", "my src/", "my src/a b.c"}));
    EXPECT_EQ(e2e_list_files(tmp), words{});
}

TEST_F(BuildPaths, blank_velkbin_takes_the_tools_beside_the_control_program) {
    const std::string home = box.root + "/home dir";
    e2e_make_dir(box, home);
    e2e_install_tools(home);
    const std::string velk = home + "/velk" + e2e_exe_suffix();
    // Running a copy from a new directory distinguishes "beside the program" from the default tool
    // directory.
    ASSERT_EQ(plat_copy_file(e2e_velk_binary().c_str(), velk.c_str()), 0);
    e2e_write_file(box, "a.c", "int a;\n");

    e2e_request request;
    request.program = velk;
    request.args = {"a.c"};
    // A value of only blanks and a tab must count as no directory at all.
    request.env = {e2e_set("VELKBIN", " \t ")};
    e2e_result r = e2e_run(box, request);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "jorsk", "wirk"}));
    for (const e2e_record& record : r.records) {
        EXPECT_EQ(record.program, e2e_tool_word(home, record.tool));
    }
}

}  // namespace
