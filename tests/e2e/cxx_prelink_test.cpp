// The C++ pre-linker: when it runs, its words, and the object list it
// writes, which takes the place of the objects to link.
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using CxxPrelink = E2eFixture;

// The pre-linker gets the libraries last, set apart from the objects by "--".
const words prelink_libs = {"--", "-lcps", "-lcs", "-lms", "-lfps", "-lrts"};

// A C source has no front end step, so the pre-linker is record 2. The expected command is built
// in its fixed order: head, object list, second -S, object, libraries.
TEST_F(CxxPrelink, forced_for_a_c_build_with_its_fixed_words) {
    struct prelink_case {
        words options;
        words expected_head;  // the words before the object list file
        // Whether the pre-linker is told to write an object list, that is, gets -o with a .olf
        // name.
        bool object_list;
    };
    // The list is expected with -O or with -N. Turning off one instantiation per object removes
    // -O, and --prelink_copy_if_nonlocal brings the list back through -N; the last row has
    // neither. The --list_object_files row shows that this option starts the pre-linker without
    // -cp.
    const prelink_case cases[] = {
        {{"-cp"}, {"-i", "-Tm16c", "-S", "-O"}, true},
        {{"-v", "-cp"}, {"-v", "-i", "-Tm16c", "-S", "-O"}, true},
        {{"--list_object_files"}, {"-i", "-Tm16c", "-S", "-O", "-b"}, true},
        {{"-cp", "--prelink_local_only", "--remove_instantiation_flags"},
         {"-i", "-Tm16c", "-S", "-O", "-D"},
         true},
        {{"-cp", "--no_one_instantiation_per_object", "--prelink_copy_if_nonlocal"},
         {"-i", "-Tm16c", "-S", "-N"},
         true},
        {{"-cp", "--no_one_instantiation_per_object"}, {"-i", "-Tm16c", "-S"}, false},
    };
    e2e_write_file(box, "a.c", "int a;\n");
    for (const prelink_case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        words args = c.options;
        args.push_back("a.c");
        e2e_result r = e2e_velk(box, args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // The pre-linker makes it a C++ link.
        ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "hovsk", "jorsk", "sarsk", "gamsk",
                                               "balk", "tursk", "jorsk", "wirk"}));
        words expected = c.expected_head;
        const words& prelink = r.records[2].words;
        if (c.object_list) {
            // The name differs from run to run, so it is taken from the command, checked for its
            // form and put into the expected words.
            std::string list = word_after(prelink, "-o");
            EXPECT_TRUE(e2e_is_temp_name(list, box.tmp_dir, ".olf")) << list;
            expected.insert(expected.end(), {"-o", list});
        }
        // This -S comes in addition to the one in the head and stands after the list name,
        // directly before the object.
        if (has_word(c.options, "--remove_instantiation_flags")) expected.push_back("-S");
        expected.push_back("a.obj");
        expected.insert(expected.end(), prelink_libs.begin(), prelink_libs.end());
        EXPECT_EQ(prelink, expected);
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

TEST_F(CxxPrelink, the_object_list_replaces_the_objects_to_link) {
    struct list_case {
        std::string list;  // commas become line breaks
        words linked;
    };
    // The first list becomes the lines " x.obj \t", "", "\vy.obj\r" and "". Trimming the white
    // space and skipping empty lines leaves x.obj and y.obj, which replace both a.obj and b.obj.
    const list_case cases[] = {
        {" x.obj \t,,\vy.obj\r,", {"x.obj", "y.obj"}},
        // Nothing but white space: the objects stay as they were.
        {" , \t,", {"a.obj", "b.obj"}},
    };
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_write_file(box, "b.obj", "object\n");
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.list);
        e2e_result r =
            run_with_env(box, {"-cp", "a.c", "b.obj"}, {e2e_set("VELK_STANDIN_OLF", c.list)});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::vector<e2e_record> links = records_of(r, "jorsk");
        // The list must hold for the incremental link and the final one alike.
        ASSERT_EQ(links.size(), 2u);
        for (const e2e_record& link : links) {
            // Skips the leading option and takes as many words as there are expected objects,
            // because what follows differs: the final link also has the munched object.
            words objects(link.words.begin() + 1, link.words.begin() + 1 + c.linked.size());
            EXPECT_EQ(objects, c.linked);
        }
    }
}

// With -c alone the build would end after the assembler; -cp overrides that and the whole C++ link
// runs.
TEST_F(CxxPrelink, c_with_cp_goes_on_past_the_objects) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_result r = e2e_velk(box, {"-c", "-cp", "a.c"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "hovsk", "jorsk", "sarsk", "gamsk",
                                           "balk", "tursk", "jorsk", "wirk"}));
    EXPECT_TRUE(e2e_file_exists(box, "a.abs"));
}

TEST_F(CxxPrelink, c_with_cp_and_o_links_the_munched_object_under_its_own_name) {
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_result r = e2e_velk(box, {"-c", "-cp", "-o", "x.obj", "a.c"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r), (words{"balk", "tursk", "hovsk", "jorsk", "sarsk", "gamsk",
                                           "balk", "tursk", "jorsk", "wirk"}));
    // Record 1 assembles the user's source, record 7 the muncher's C. If both used x.obj, the
    // second would overwrite the first before the final link in record 8.
    EXPECT_EQ(word_after(r.records[1].words, "-o"), "x.obj");
    // The -o name is the user's source's; the muncher's C becomes the object
    // that the final link is given.
    std::string munched_object = word_after(r.records[7].words, "-o");
    // The empty directory argument goes with a bare file name, as the object is written to the
    // current directory.
    EXPECT_TRUE(e2e_is_temp_name(munched_object, "", ".obj")) << munched_object;
    EXPECT_TRUE(has_word(r.records[8].words, munched_object));
}

TEST_F(CxxPrelink, a_failing_prelinker_ends_the_build) {
    e2e_write_file(box, "a.cc", "instantiate vec\n");
    e2e_result r = run_with_env(box, {"a.cc"}, {e2e_set("VELK_STANDIN_FAIL", "hovsk=1")});
    EXPECT_EQ(r.exit_code, 1);
    // The second balk and tursk pair compiles the vec instantiation, which happens before the
    // pre-linker; no link step follows the failure.
    EXPECT_EQ(e2e_tool_sequence(r), (words{"fenk", "balk", "tursk", "balk", "tursk", "hovsk"}));
    // The instantiation directory made by this run is removed on failure too, while the source's
    // own object and a.ti stay.
    EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.cc", "a.obj", "a.ti"}));
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
}

}  // namespace
