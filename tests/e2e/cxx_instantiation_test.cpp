// Automatic template instantiation: the front end's fixed words, the header
// of the template information file, the instantiations compiled inside the
// instantiation directory, the instantiation file and the directory's life.
#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using CxxInstantiation = E2eFixture;

// The instantiation directory and a file in it, as the control program
// writes them into words.
std::string inst_dir(const e2e_sandbox& box, const std::string& name = "Template.dir") {
    return e2e_joined_path(box.work_dir + "/" + name);
}

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(CxxInstantiation, tused_only_for_a_lone_source_linked_into_a_program) {
    struct tused_case {
        words args;
        bool tused;
    };
    const tused_case cases[] = {
        {{"a.cc"}, true},           {{"-c", "a.cc"}, false},  {{"-cl", "a.cc"}, false},
        {{"a.cc", "b.obj"}, false}, {{"a.cc", "b.c"}, false},
    };
    e2e_write_file(box, "a.cc", "int a;\n");
    e2e_write_file(box, "b.c", "int b;\n");
    e2e_write_file(box, "b.obj", "object\n");
    for (const tused_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        e2e_result r = e2e_velk(box, c.args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(r.records[0].tool, "fenk");
        const words& front_end = r.records[0].words;
        EXPECT_EQ(has_word(front_end, "-tused"), c.tused);
        EXPECT_TRUE(has_word(front_end, "--one_instantiation_per_object"));
        EXPECT_EQ(word_after(front_end, "--instantiation_dir"), inst_dir(box));
    }
}

TEST_F(CxxInstantiation, header_records_how_to_compile_the_source_again) {
    e2e_write_file(box, "a.cc", "instantiate vec\n");
    const std::string front_end_part =
        "made by fenk from a.cc\nifn:" + e2e_joined_path(inst_dir(box) + "/vec.ii") + "\n";
    const std::string velk = tool_path_word("velk");

    e2e_result r = e2e_velk(box, {"-DN=a b", "-g", "a.cc"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string header = "cmd:" + velk + " -c \"-DN=a b\" -g --instantiation_dir " +
                               inst_dir(box) + " \ndir:" + e2e_joined_path(box.work_dir) +
                               "\nfnm:a.cc\nidn:" + inst_dir(box) + "\n";
    EXPECT_EQ(e2e_read_text(box, "a.ti"), header + front_end_part);

    // A directory with a blank is quoted wherever the header names it.
    e2e_result named = e2e_velk(box, {"--instantiation_dir", "i d", "a.cc"});
    ASSERT_EQ(named.exit_code, 0) << named.err;
    // Appended in place: g++ 12 at -O3 warns (-Wrestrict) falsely about
    // "\"" + std::string.
    const std::string quoted = std::string("\"").append(inst_dir(box, "i d")).append("\"");
    const std::string second = "cmd:" + velk + " -c --instantiation_dir " + quoted +
                               " \ndir:" + e2e_joined_path(box.work_dir) +
                               "\nfnm:a.cc\nidn:" + quoted + "\n";
    EXPECT_EQ(e2e_read_text(box, "a.ti"), second + header + front_end_part);
    // A directory named by the option is made and stays.
    EXPECT_TRUE(e2e_file_exists(box, "i d/vec.obj"));
}

TEST_F(CxxInstantiation, one_header_per_successful_front_end_run) {
    e2e_write_file(box, "a.cc", "instantiate vec\n");
    ASSERT_EQ(e2e_velk(box, {"a.cc"}).exit_code, 0);
    EXPECT_EQ(count_of(e2e_read_file(box, "a.ti"), "cmd:"), 1);

    EXPECT_EQ(run_with_env(box, {"a.cc"}, {e2e_set("VELK_STANDIN_FAIL", "fenk=1")}).exit_code, 1);
    EXPECT_EQ(count_of(e2e_read_file(box, "a.ti"), "cmd:"), 1);

    // -al compiles the source a second time in the same run.
    e2e_result r = e2e_velk(box, {"-al", "a.cc"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(count_of(e2e_read_file(box, "a.ti"), "cmd:"), 3);
    EXPECT_EQ(count_of(e2e_read_file(box, "a.ti"), "made by fenk"), 1);
}

TEST_F(CxxInstantiation, instantiations_are_compiled_inside_the_directory) {
    e2e_write_file(box, "a.cc", "instantiate vec\ninstantiate map\n");
    // An existing directory is used and left in place, with what it held.
    e2e_write_file(box, "Template.dir/keep.txt", "kept\n");
    e2e_result r = e2e_velk(box, {"a.cc"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r),
              (words{"fenk", "balk", "tursk", "balk", "tursk", "balk", "tursk", "hovsk", "jorsk",
                     "sarsk", "gamsk", "balk", "tursk", "jorsk", "wirk"}));
    const std::string inside = e2e_system_path(box.work_dir + "/Template.dir");
    const char* names[] = {"vec", "map"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        const e2e_record& cc = r.records[3 + 2 * i];
        const e2e_record& as = r.records[4 + 2 * i];
        // In a directory of the chain's own inside it, from which each
        // object is renamed into the instantiation directory.
        EXPECT_EQ(cc.cwd.substr(0, inside.size() + 3), inside + e2e_system_path("/") + "cc");
        EXPECT_EQ(as.cwd, cc.cwd);
        EXPECT_EQ(cc.words.back(), e2e_joined_path(inst_dir(box) + "/" + names[i] + ".ic"));
        EXPECT_EQ(word_after(as.words, "-o"), std::string(names[i]) + ".obj");
    }
    EXPECT_EQ(r.records[0].cwd, e2e_system_path(box.work_dir));
    EXPECT_EQ(r.records[7].cwd, e2e_system_path(box.work_dir));
    // The intermediate C of the instantiations is deleted, the objects stay.
    EXPECT_EQ(e2e_list_files(inside), (words{"keep.txt", "map.obj", "vec.obj"}));
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

// A failing instantiation fails the build as a failing source does: the
// other instantiations are still compiled, nothing is linked.
TEST_F(CxxInstantiation, a_failing_instantiation_fails_the_build) {
    e2e_write_file(box, "a.cc", "instantiate vec\ninstantiate map\n");
    for (const words& args : {words{"-c", "a.cc"}, words{"a.cc"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        e2e_result r = run_with_env(box, args, {e2e_set("VELK_STANDIN_FAIL", "balk:vec.ic=1")});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(e2e_tool_sequence(r), (words{"fenk", "balk", "tursk", "balk", "balk", "tursk"}));
        EXPECT_TRUE(e2e_file_exists(box, "Template.dir/map.obj"));
        EXPECT_FALSE(e2e_file_exists(box, "Template.dir/vec.obj"));
    }
}

TEST_F(CxxInstantiation, a_directory_this_run_made_goes_unless_it_is_needed_later) {
    struct dir_case {
        words args;
        bool stays;
    };
    const dir_case cases[] = {
        {{"a.cc"}, false},
        {{"-tmp", "a.cc"}, true},
        {{"-c", "a.cc"}, true},
        {{"-cs", "a.cc"}, true},
        {{"-cc", "a.cc"}, true},
        {{"-v0", "a.cc"}, false},
        {{"-v0", "-c", "a.cc"}, false},
    };
    for (const dir_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_TRUE(fresh_sandbox(&box, "instdir"));
        e2e_write_file(box, "a.cc", "instantiate vec\n");
        e2e_result r = e2e_velk(box, c.args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(e2e_file_exists(box, "Template.dir"), c.stays);
    }
    // A dry run does not make a directory that the option names.
    e2e_result r = e2e_velk(box, {"-v0", "--instantiation_dir", "named", "a.cc"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("--instantiation_dir " + inst_dir(box, "named")), std::string::npos)
        << r.out;
    EXPECT_FALSE(e2e_file_exists(box, "named"));
}

TEST_F(CxxInstantiation, instantiation_file_keeps_every_object_once_in_order) {
    e2e_write_file(box, "a.cc", "instantiate vec\ninstantiate map\n");
    e2e_write_file(box, "b.cc", "instantiate map\ninstantiate my zed\n");
    e2e_write_file(box, "c.cc", "int c;\n");
    const std::string dir = inst_dir(box);
    auto in_dir = [&dir](const std::string& object) { return e2e_joined_path(dir + "/" + object); };

    ASSERT_EQ(e2e_velk(box, {"--instantiation_file", "inst.txt", "a.cc"}).exit_code, 0);
    EXPECT_EQ(e2e_read_text(box, "inst.txt"), in_dir("map.obj") + "\n" + in_dir("vec.obj") + "\n");

    ASSERT_EQ(e2e_velk(box, {"--instantiation_file", "inst.txt", "b.cc"}).exit_code, 0);
    EXPECT_EQ(e2e_read_text(box, "inst.txt"), in_dir("map.obj") + "\n\"" + in_dir("my zed.obj") +
                                                  "\"\n" + in_dir("vec.obj") + "\n");

    // A source without instantiations still writes the file.
    ASSERT_EQ(e2e_velk(box, {"--instantiation_file", "other.txt", "c.cc"}).exit_code, 0);
    bool found = false;
    EXPECT_EQ(e2e_read_file(box, "other.txt", &found), "");
    EXPECT_TRUE(found);
}

TEST_F(CxxInstantiation, without_one_instantiation_per_object) {
    e2e_write_file(box, "a.cc", "instantiate vec\n");
    e2e_result r = e2e_velk(box, {"-c", "--no_one_instantiation_per_object", "a.cc"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"fenk", "balk", "tursk"}));
    EXPECT_FALSE(has_word(r.records[0].words, "--one_instantiation_per_object"));
    EXPECT_FALSE(has_word(r.records[0].words, "--instantiation_dir"));
    EXPECT_FALSE(e2e_file_exists(box, "Template.dir"));
    std::string ti = e2e_read_text(box, "a.ti");
    EXPECT_EQ(ti.find("idn:"), std::string::npos) << ti;
    EXPECT_EQ(ti.find("fnm:a.cc\nmade by fenk"), ti.find("fnm:")) << ti;

    e2e_result linked = e2e_velk(box, {"--no_one_instantiation_per_object", "a.cc"});
    ASSERT_EQ(linked.exit_code, 0) << linked.err;
    std::vector<e2e_record> prelinker = records_of(linked, "hovsk");
    ASSERT_EQ(prelinker.size(), 1u);
    EXPECT_FALSE(has_word(prelinker[0].words, "-O"));
    EXPECT_FALSE(has_word(prelinker[0].words, "-o"));
}

TEST_F(CxxInstantiation, without_automatic_instantiation) {
    e2e_write_file(box, "a.cc", "instantiate vec\n");
    e2e_result r = e2e_velk(box, {"--no_auto_instantiation", "a.cc"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The file stays as the front end wrote it, and no pre-linker runs.
    EXPECT_EQ(e2e_read_file(box, "a.ti"),
              "made by fenk from a.cc\nifn:" + e2e_joined_path(inst_dir(box) + "/vec.ii") + "\n");
    EXPECT_TRUE(records_of(r, "hovsk").empty());
    EXPECT_EQ(e2e_tool_sequence(r).size(), 10u);

    e2e_result forced = e2e_velk(box, {"--no_auto_instantiation", "-cp", "a.cc"});
    ASSERT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_EQ(records_of(forced, "hovsk").size(), 1u);
}

TEST_F(CxxInstantiation, an_interrupt_inside_the_directory_leaves_nothing_behind) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing directory" : "new directory");
        ASSERT_TRUE(fresh_sandbox(&box, "instint"));
        e2e_write_file(box, "a.cc", "instantiate vec\ninstantiate map\n");
        if (existing) e2e_make_dir(box, "Template.dir");
        // Temporary names in whichever directory is current: the one the run
        // started in, or the instantiation directory. The second
        // instantiation's assembler is interrupted.
        e2e_result r = run_with_env(
            box, {"a.cc"},
            {e2e_unset("TMPDIR"),
             e2e_set("VELK_STANDIN_SIGNAL", "tursk:map.obj=" + std::to_string(SIGINT))});
        EXPECT_EQ(r.exit_code, 3);
        ASSERT_EQ(e2e_tool_sequence(r),
                  (words{"fenk", "balk", "tursk", "balk", "tursk", "balk", "tursk"}));
        // The source's intermediate C, the instantiations' intermediate C and
        // assembly files and the running command file are all gone.
        words expected = {"a.cc", "a.obj", "a.ti"};
        if (existing) expected = {"Template.dir/", "Template.dir/vec.obj", "a.cc", "a.obj", "a.ti"};
        EXPECT_EQ(e2e_list_files(box.work_dir), expected);
    }
}

}  // namespace

namespace {

// The instantiations are compiled inside the instantiation directory: a
// relative TMPDIR and VELKBIN, given for the directory the build started in,
// must reach the same files from there, and an "ifn:" name relative to the
// instantiation directory is deleted there, not in the build directory.
TEST_F(CxxInstantiation, relative_tmpdir_velkbin_and_ifn_names_hold_inside_the_directory) {
    e2e_make_dir(box, "tmp");
    e2e_make_dir(box, "tools");
    e2e_install_tools(e2e_work_path(box, "tools"));
    e2e_write_file(box, "a.cpp", "instantiate vec\ninstantiate-relative rel\n");
    // A file of the user's under the relative name, in the build directory.
    e2e_write_file(box, "rel.ic", "the user's\n");
    const std::vector<e2e_env_change> env = {e2e_set("TMPDIR", "tmp"), e2e_set("VELKBIN", "tools")};

    e2e_result compiled = run_with_env(box, {"-c", "a.cpp"}, env);
    ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
    EXPECT_EQ(compiled.err, "");
    EXPECT_EQ(e2e_tool_sequence(compiled),
              (words{"fenk", "balk", "tursk", "balk", "tursk", "balk", "tursk"}));
    EXPECT_EQ(e2e_list_files(e2e_work_path(box, "Template.dir")), (words{"rel.obj", "vec.obj"}));
    EXPECT_EQ(e2e_read_file(box, "rel.ic"), "the user's\n");
    EXPECT_EQ(e2e_list_files(e2e_work_path(box, "tmp")), words{});

    e2e_result linked = run_with_env(box, {"-o", "a.abs", "a.cpp"}, env);
    ASSERT_EQ(linked.exit_code, 0) << linked.err;
    EXPECT_EQ(linked.err, "");
    EXPECT_EQ(e2e_list_files(e2e_work_path(box, "tmp")), words{});
    EXPECT_EQ(e2e_read_file(box, "rel.ic"), "the user's\n");
}

}  // namespace
