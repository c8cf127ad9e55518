// The names velk forms are names of the platform's own form: a tool that
// knows nothing of the toolchain and opens what it is given with fopen (the
// C program plain_tool.c) builds C and C++ with absolute tool, temporary and
// source directories, and the commands of the -v echo, run one by one by the
// shell, do the work of the build.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/e2e/build_words.h"

namespace {

class NativeNames : public E2eFixture {
   protected:
    void SetUp() override {
        E2eFixture::SetUp();
        plain_bin = box.root + "/plainbin";
        e2e_make_dir(box, plain_bin);
        e2e_install_tools(plain_bin, VELK_PLAIN_TOOL);
    }

    // velk with the plain tools; TMPDIR stays the sandbox's absolute one.
    e2e_result run_plain(const words& args) {
        return run_with_env(box, args, {e2e_set("VELKBIN", plain_bin)});
    }

    // The lines of a file, without their line ends.
    words lines_of(const std::string& name) {
        words lines;
        std::string text = e2e_read_text(box, name);
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

    std::string plain_bin;
};

// The program of each echoed command, as velk starts it.
words echoed_programs(const std::string& out) {
    words programs;
    for (const std::string& command : echoed_commands(out)) {
        programs.push_back(command.substr(0, command.find(' ')));
    }
    return programs;
}

words tool_words(const std::string& dir, const words& tools) {
    words paths;
    for (const std::string& tool : tools) paths.push_back(e2e_tool_word(dir, tool));
    return paths;
}

TEST_F(NativeNames, a_plain_tool_builds_c_from_absolute_directories) {
    const std::string source = box.root + "/src/a.c";
    e2e_write_file(box, source, "int a;\n");

    e2e_result r = run_plain({"-v", source});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(echoed_programs(r.out), tool_words(plain_bin, {"balk", "tursk", "jorsk", "wirk"}));

    // Each tool wrote, where its -o word said, the names it could open: the
    // assembler the compiler's output in TMPDIR, the locator the linker's.
    const words assembled = lines_of("a.obj");
    ASSERT_EQ(assembled.size(), 1u);
    EXPECT_TRUE(e2e_is_temp_name(assembled[0], box.tmp_dir, ".src")) << assembled[0];
    const words located = lines_of("a.abs");
    ASSERT_EQ(located.size(), 1u);
    EXPECT_TRUE(e2e_is_temp_name(located[0], box.tmp_dir, ".out")) << located[0];
    // The linker read the object the assembler wrote.
    EXPECT_NE(r.out.find(" a.obj "), std::string::npos) << r.out;

    // Nothing went anywhere else: no file beside TMPDIR under a name that
    // holds a separator the system does not read as one.
    EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.abs", "a.obj"}));
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    for (const std::string& entry : e2e_list_files(box.root)) {
        EXPECT_EQ(entry.find('\\'), std::string::npos) << entry;
    }
}

TEST_F(NativeNames, a_plain_tool_builds_cxx_with_instantiations) {
    // What a front end leaves for velk: the template information file beside
    // the object, listing one instantiation, and that instantiation's C.
    const std::string source = box.root + "/src/a.cpp";
    const std::string generated = box.root + "/gen/vec";
    e2e_write_file(box, source, "int a;\n");
    e2e_write_file(box, generated + ".ic", "int vec;\n");
    const std::string front_end_part = "ifn:" + generated + ".ii\n";
    e2e_write_file(box, "a.ti", front_end_part);

    e2e_result r = run_plain({"-v", "--instantiation_file", "inst.txt", source});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(echoed_programs(r.out),
              tool_words(plain_bin, {"fenk", "balk", "tursk", "balk", "tursk", "hovsk", "jorsk",
                                     "sarsk", "gamsk", "balk", "tursk", "jorsk", "wirk"}));

    // The front end could open the instantiation directory velk named; the
    // instantiation was compiled inside it and its object named there.
    const std::string inst_dir = e2e_joined_path(box.work_dir + "/Template.dir");
    const words commands = echoed_commands(r.out);
    EXPECT_NE(commands[0].find(" --instantiation_dir " + inst_dir + " "), std::string::npos)
        << commands[0];
    EXPECT_EQ(commands[3].substr(commands[3].rfind(' ') + 1), generated + ".ic");
    EXPECT_NE(commands[4].find(" -o vec.obj "), std::string::npos) << commands[4];
    EXPECT_EQ(lines_of("inst.txt"), words{e2e_joined_path(inst_dir + "/vec.obj")});

    // The header names velk, the directory and the instantiation directory
    // as the system does, and the source as it was given.
    EXPECT_EQ(e2e_read_text(box, "a.ti"),
              "cmd:" + e2e_tool_word(plain_bin, "velk") + " -c --instantiation_dir " + inst_dir +
                  " \ndir:" + e2e_system_path(box.work_dir) + "\nfnm:" + source +
                  "\nidn:" + inst_dir + "\n" + front_end_part);

    // The pre-linker's object list went back to the linker.
    EXPECT_NE(commands[6].find(" a.obj "), std::string::npos) << commands[6];
    EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.abs", "a.obj", "a.ti", "inst.txt"}));
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    EXPECT_EQ(e2e_list_files(box.root + "/gen"), words{});
}

TEST_F(NativeNames, what_the_user_typed_passes_unchanged) {
    // A backslash in a value or a name given is the user's word; velk reads
    // the name with either separator but hands it on as it was typed.
    e2e_write_file(box, "sub/a.c", "int a;\n");
    e2e_make_dir(box, "out");
    e2e_result r = e2e_velk(box, {"-DP=a\\b", "-o", "out\\x.abs", "sub\\a.c"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "jorsk", "wirk"}));
    const words& cc = r.records[0].words;
    EXPECT_TRUE(has_word(cc, "-DP=a\\b"));
    EXPECT_EQ(cc.back(), "sub\\a.c");
    EXPECT_EQ(word_after(r.records[1].words, "-o"), "a.obj");
    EXPECT_EQ(r.records[3].words.back(), "-oout\\x.abs");
    EXPECT_TRUE(e2e_file_exists(box, "out/x.abs"));
}

#ifndef _WIN32
// The guide's advice for a failing tool: run the command -v showed by hand.
TEST_F(NativeNames, the_echoed_commands_run_by_the_shell_do_the_work_of_the_build) {
    const std::string source_dir = box.root + "/src";
    e2e_write_file(box, source_dir + "/a.c", "int a;\n");
    e2e_write_file(box, source_dir + "/b.s", "b:\n");

    e2e_result built = e2e_velk(box, {"-v", source_dir + "/a.c", source_dir + "/b.s"});
    ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
    const words outputs = e2e_list_files(box.work_dir);
    ASSERT_EQ(outputs, (words{"a.abs", "a.map", "a.obj", "b.obj"}));
    std::vector<std::string> contents;
    for (const std::string& name : outputs) contents.push_back(e2e_read_file(box, name));
    for (const std::string& name : outputs) plat_delete_file(e2e_work_path(box, name).c_str());

    expect_echo_replays(box, built);
    EXPECT_EQ(e2e_list_files(box.work_dir), outputs);
    for (size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(e2e_read_file(box, outputs[i]), contents[i]) << outputs[i];
    }
}
#endif

}  // namespace
