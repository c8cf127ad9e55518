// C++ builds started at the same moment in one directory: they share the
// instantiation directory and the instantiation file, and none may spoil
// the others' work or leave anything behind once the last has ended.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/platform.h"
#include "tests/e2e/build_words.h"

namespace {

using ConcurrentCxx = E2eFixture;

std::string numbered(const std::string& stem, int number, const std::string& extension) {
    return stem + std::to_string(number) + extension;
}

struct started_build {
    words args;
    std::vector<e2e_env_change> env;
};

// Starts every build before waiting for any; the results in the same order.
std::vector<e2e_result> run_together(const e2e_sandbox& box,
                                     const std::vector<started_build>& builds) {
    std::vector<e2e_running*> running;
    for (std::size_t i = 0; i < builds.size(); ++i) {
        e2e_request request;
        request.args = builds[i].args;
        request.env = builds[i].env;
        request.log_file = box.root + "/log-" + std::to_string(i);
        running.push_back(e2e_start(box, request));
        EXPECT_NE(running.back(), nullptr);
    }
    std::vector<e2e_result> results;
    for (e2e_running* run : running) {
        results.push_back(run != nullptr ? e2e_finish(run) : e2e_result{});
    }
    return results;
}

int lost_builds(const std::vector<e2e_result>& results) {
    int lost = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const e2e_result& r = results[i];
        bool whole = r.started && r.exit_code == 0 && r.signal == 0 && r.err.empty();
        EXPECT_TRUE(whole) << "build " << i << ": status " << r.exit_code << ": " << r.err;
        if (!whole) ++lost;
    }
    return lost;
}

TEST_F(ConcurrentCxx, compiles_at_once_on_a_fresh_tree_share_the_new_instantiation_directory) {
    constexpr int BUILDS = 32;
    std::vector<started_build> builds;
    words expected;
    for (int i = 0; i < BUILDS; ++i) {
        e2e_write_file(box, numbered("t", i, ".cpp"), "instantiate " + numbered("v", i, "") + "\n");
        builds.push_back({{"-c", numbered("t", i, ".cpp")}, {}});
        for (const char* extension : {".cpp", ".obj", ".ti"})
            expected.push_back(numbered("t", i, extension));
        expected.push_back("Template.dir/" + numbered("v", i, ".obj"));
    }
    expected.push_back("Template.dir/");
    int lost = lost_builds(run_together(box, builds));
    // Kept by -c, with every build's instantiation in it and nothing else.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(e2e_list_files(box.work_dir), expected);
    EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    std::printf("%d compiles at once: %d lost\n", BUILDS, lost);
}

// The number in a word naming one of the numbered files ("p3.cpp", a path
// ending in "u3.obj", "-op3.abs"), with the stems that count; -1 for others.
int number_named(const std::string& word, const std::string& stems) {
    std::string name = word.substr(word.find_last_of("\\/") + 1);
    if (name.rfind("-o", 0) == 0) name.erase(0, 2);
    std::size_t dot = name.find('.');
    if (name.size() < 3 || stems.find(name[0]) == std::string::npos || dot == std::string::npos ||
        dot == 1) {
        return -1;
    }
    for (std::size_t i = 1; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
    }
    return std::stoi(name.substr(1, dot - 1));
}

// Every tool of the build read only the build's own names, and its program
// was located from the file its own final link wrote.
void expect_own_outputs(const e2e_sandbox& box, const e2e_result& r, int build) {
    std::string linked;
    for (const e2e_record& record : r.records) {
        for (const std::string& word : record.words) {
            int named = number_named(word, "puw");
            EXPECT_TRUE(named == -1 || named == build) << record.tool << " read " << word;
            if (record.tool == "jorsk" && word.rfind("-o", 0) == 0) linked = word.substr(2);
        }
    }
    EXPECT_EQ(e2e_read_file(box, numbered("p", build, ".abs")),
              "made by wirk\nfrom " + linked + "\n");
}

// Each build's pre-linker checks that the build's instantiation objects are
// there; the builds pause there for different times, so that the first
// ends while the others still need the directory.
TEST_F(ConcurrentCxx, programs_linked_at_once_keep_each_others_instantiations) {
#ifdef _WIN32
    // A C++ link runs a dozen tools; under Wine each start costs far more.
    constexpr int BUILDS = 6;
#else
    constexpr int BUILDS = 12;
#endif
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "temporary files in the current directory" : "in TMPDIR");
        std::vector<started_build> builds;
        words expected;
        for (int i = 0; i < BUILDS; ++i) {
            e2e_write_file(box, numbered("p", i, ".cpp"),
                           "instantiate " + numbered("u", i, "") + "\ninstantiate " +
                               numbered("w", i, "") + "\n");
            std::vector<e2e_env_change> env = {
                e2e_set("VELK_STANDIN_INSTOBJ", "1"),
                e2e_set("VELK_STANDIN_SLEEP", "hovsk=" + std::to_string(40 * i))};
            if (round == 0) env.push_back(e2e_unset("TMPDIR"));
            builds.push_back({{"-o", numbered("p", i, ".abs"), numbered("p", i, ".cpp")}, env});
            for (const char* extension : {".abs", ".cpp", ".map", ".obj", ".ti"}) {
                expected.push_back(numbered("p", i, extension));
            }
        }
        std::vector<e2e_result> results = run_together(box, builds);
        int lost = lost_builds(results);
        for (int i = 0; i < BUILDS; ++i) {
            SCOPED_TRACE("build " + std::to_string(i));
            expect_own_outputs(box, results[i], i);
        }
        // Once the last has ended, the directory one of them made is gone,
        // and with it the lock file beside it.
        std::sort(expected.begin(), expected.end());
        words left = e2e_list_files(box.work_dir);
        EXPECT_EQ(left, expected);
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
        words extra;
        std::set_difference(left.begin(), left.end(), expected.begin(), expected.end(),
                            std::back_inserter(extra));
        std::printf("%d links at once: %d lost, %d files left\n", BUILDS, lost,
                    static_cast<int>(extra.size()));
        for (const std::string& file : left) plat_delete_file(e2e_work_path(box, file).c_str());
    }
}

// A build whose settings keep the directory (-c, for a later link) keeps it
// even when a link that made it ends last.
TEST_F(ConcurrentCxx, a_compile_that_keeps_the_directory_outlasts_the_link_that_made_it) {
    e2e_write_file(box, "link.cpp", "instantiate l\n");
    e2e_write_file(box, "keep.cpp", "instantiate k\n");
    // The link starts first and makes the directory; the compile joins it
    // while the link's pre-linker pauses, and ends before the link does.
    e2e_request link;
    link.args = {"-o", "link.abs", "link.cpp"};
    link.env = {e2e_set("VELK_STANDIN_SLEEP", "hovsk=1500")};
    link.log_file = box.root + "/log-link";
    e2e_running* linking = e2e_start(box, link);
    ASSERT_NE(linking, nullptr);
    for (int waited = 0; waited < 30000 && !e2e_file_exists(box, "Template.dir/l.obj");
         waited += 10) {
        plat_sleep_ms(10);
    }
    e2e_result kept = e2e_velk(box, {"-c", "keep.cpp"});
    e2e_result linked = e2e_finish(linking);
    ASSERT_EQ(kept.exit_code, 0) << kept.err;
    ASSERT_EQ(linked.exit_code, 0) << linked.err;
    EXPECT_EQ(e2e_list_files(e2e_work_path(box, "Template.dir")), (words{"k.obj", "l.obj"}));
    EXPECT_FALSE(e2e_file_exists(box, "Template.dir.lck"));
}

// A build killed on the way leaves its lock file and the mark of a
// directory it made to remove; the next build that ends last removes both.
TEST_F(ConcurrentCxx, what_a_killed_build_left_goes_with_the_next_build) {
    e2e_write_file(box, "a.cpp", "instantiate a\n");
    e2e_write_file(box, "Template.dir/velk.made", "");
    e2e_write_file(box, "Template.dir/old.obj", "left\n");
    e2e_write_file(box, "Template.dir.lck", "");
    e2e_result r = e2e_velk(box, {"-o", "a.abs", "a.cpp"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(e2e_list_files(box.work_dir), (words{"a.abs", "a.cpp", "a.map", "a.obj", "a.ti"}));
}

// The output word of every C compiler run of the records.
words compiler_outputs(const std::vector<e2e_result>& results) {
    words outputs;
    for (const e2e_result& r : results) {
        for (const e2e_record& record : r.records) {
            if (record.tool == "balk") outputs.push_back(word_after(record.words, "-o"));
        }
    }
    return outputs;
}

// Sixteen sources name one instantiation, and the stand-ins write its
// intermediate C and its object slowly, in place, in two halves; the C
// compiler fails on an intermediate C file that is missing or half written.
// Compiled by sixteen builds at once and by the chains of one velk -j16,
// round after round: every compilation reads the whole file, every object
// holds what one assembler wrote from what one C compiler wrote, and the
// directory holds nothing else afterwards.
TEST_F(ConcurrentCxx, sources_at_once_compile_a_shared_instantiation_from_whole_files) {
    constexpr int SOURCES = 16;
#ifdef _WIN32
    // Under Wine each start costs far more.
    constexpr int ROUNDS = 1;
#else
    constexpr int ROUNDS = 3;
#endif
    const std::vector<e2e_env_change> slow = {
        e2e_set("VELK_STANDIN_WHOLE", "fenk=15,tursk=15,balk")};
    words sources;
    words expected = {"Template.dir/", "Template.dir/shared.obj"};
    for (int i = 0; i < SOURCES; ++i) {
        sources.push_back(numbered("s", i, ".cpp"));
        e2e_write_file(box, sources.back(),
                       "instantiate shared\ninstantiate " + numbered("own", i, "") + "\n");
        expected.push_back("Template.dir/" + numbered("own", i, ".obj"));
        for (const char* extension : {".cpp", ".obj", ".ti"})
            expected.push_back(numbered("s", i, extension));
    }
    std::sort(expected.begin(), expected.end());
    for (bool one_build : {false, true}) {
        for (int round = 0; round < ROUNDS; ++round) {
            SCOPED_TRACE((one_build ? "velk -j16, round " : "16 builds, round ") +
                         std::to_string(round));
            std::vector<started_build> builds;
            if (one_build) {
                words args = {"-j16", "-c"};
                args.insert(args.end(), sources.begin(), sources.end());
                builds.push_back({args, slow});
            } else {
                for (const std::string& source : sources) builds.push_back({{"-c", source}, slow});
            }
            std::vector<e2e_result> results = run_together(box, builds);
            int lost = lost_builds(results);
            EXPECT_EQ(e2e_list_files(box.work_dir), expected);
            words made = compiler_outputs(results);
            for (const std::string& object : expected) {
                if (object.rfind("Template.dir/", 0) != 0 || object.back() == '/') continue;
                std::string text = e2e_read_text(box, object);
                std::string from =
                    text.rfind("made by tursk\nfrom ", 0) == 0 ? text.substr(19) : "";
                bool whole = !from.empty() && from.back() == '\n' &&
                             std::find(made.begin(), made.end(), from.substr(0, from.size() - 1)) !=
                                 made.end();
                EXPECT_TRUE(whole) << object << ": " << text;
            }
            std::printf("%s: %d of %d lost\n", one_build ? "velk -j16" : "16 builds at once", lost,
                        static_cast<int>(results.size()));
            plat_delete_file(e2e_work_path(box, "Template.dir/shared.obj").c_str());
            for (int i = 0; i < SOURCES; ++i) {
                for (const std::string& file : {numbered("s", i, ".ti"), numbered("s", i, ".obj"),
                                                "Template.dir/" + numbered("own", i, ".obj")}) {
                    plat_delete_file(e2e_work_path(box, file).c_str());
                }
            }
        }
    }
}

// The build of a.cpp, naming two instantiations, while another build holds
// the lock of the front ends writing in place.
e2e_result build_beside_one_in_place(const e2e_sandbox& box, const e2e_request& request) {
    e2e_write_file(box, "a.cpp", "instantiate vec\ninstantiate-relative rel\n");
    e2e_make_dir(box, "Template.dir");
    plat_lock* in_place = plat_lock_open(e2e_work_path(box, "Template.dir.own").c_str());
    EXPECT_NE(in_place, nullptr);
    if (in_place == nullptr) return {};
    EXPECT_EQ(plat_lock_take(in_place, 1, 1), 0);
    e2e_result r = e2e_run(box, request);
    plat_lock_close(in_place);
    return r;
}

// While another build's front ends write the instantiations in place (the
// test holds that build's lock), a build gives its front end a directory of
// its own inside the instantiation directory, compiles what it finds there,
// renames the objects into the instantiation directory, records the
// instantiations in the template information file as there, and removes
// its directory.
TEST_F(ConcurrentCxx, beside_a_build_writing_in_place_the_front_end_writes_apart) {
    const std::string inst_dir = e2e_joined_path(box.work_dir + "/Template.dir");
    e2e_request request;
    request.args = {"-c", "a.cpp"};
    e2e_result r = build_beside_one_in_place(box, request);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(e2e_tool_sequence(r),
              (words{"fenk", "balk", "tursk", "balk", "tursk", "balk", "tursk"}));
    const std::string own = word_after(r.records[0].words, "--instantiation_dir");
    EXPECT_EQ(own.substr(0, inst_dir.size() + 3), e2e_joined_path(inst_dir + "/cc"));
    EXPECT_EQ(r.records[3].words.back(), e2e_joined_path(own + "/vec.ic"));
    EXPECT_EQ(r.records[5].words.back(), "rel.ic");
    for (int i : {3, 4, 5, 6}) EXPECT_EQ(r.records[i].cwd, e2e_system_path(own));
    EXPECT_EQ(
        e2e_read_text(box, "a.ti").substr(e2e_read_text(box, "a.ti").find("made by fenk")),
        "made by fenk from a.cpp\nifn:" + e2e_joined_path(inst_dir + "/vec.ii") + "\nifn:rel.ii\n");
    EXPECT_EQ(e2e_list_files(box.work_dir),
              (words{"Template.dir.own", "Template.dir/", "Template.dir/rel.obj",
                     "Template.dir/vec.obj", "a.cpp", "a.obj", "a.ti"}));
}

// Kept with -tmp, the files of the directory the instantiations compiled in
// move into the instantiation directory; the command files of their tools,
// made there too without TMPDIR, never do.
TEST_F(ConcurrentCxx, temporaries_kept_from_a_front_end_writing_apart_hold_no_command_file) {
    e2e_request request;
    request.args = {"-tmp", "-c", "a.cpp"};
    request.env = {e2e_unset("TMPDIR")};
    e2e_result r = build_beside_one_in_place(box, request);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(
        e2e_list_files(box.work_dir),
        (words{"Template.dir.own", "Template.dir/", "Template.dir/rel.ic", "Template.dir/rel.obj",
               "Template.dir/rel.src", "Template.dir/vec.ic", "Template.dir/vec.obj",
               "Template.dir/vec.src", "a.cpp", "a.ic", "a.obj", "a.src", "a.ti"}));
}

TEST_F(ConcurrentCxx, instantiation_file_keeps_every_entry_of_runs_at_once) {
    constexpr int BUILDS = 16;
    std::vector<started_build> builds;
    words entries;
    for (int i = 0; i < BUILDS; ++i) {
        e2e_write_file(
            box, numbered("s", i, ".cpp"),
            "instantiate " + numbered("x", i, "") + "\ninstantiate " + numbered("y", i, "") + "\n");
        builds.push_back(
            {{"-c", "--instantiation_file", "inst.lst", numbered("s", i, ".cpp")}, {}});
        for (const char* stem : {"x", "y"}) {
            entries.push_back(
                e2e_joined_path(box.work_dir + "/Template.dir/" + numbered(stem, i, ".obj")));
        }
    }
    int lost = lost_builds(run_together(box, builds));
    std::sort(entries.begin(), entries.end());
    std::string expected;
    for (const std::string& entry : entries) expected += entry + "\n";
    std::string got = e2e_read_text(box, "inst.lst");
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(e2e_file_exists(box, "inst.lst.lck"));
    words left = e2e_list_files(box.work_dir);
    int strays = 0;
    for (const std::string& file : left) strays += file.rfind("cc", 0) == 0 ? 1 : 0;
    EXPECT_EQ(strays, 0) << testing::PrintToString(left);
    int lines = static_cast<int>(std::count(got.begin(), got.end(), '\n'));
    std::printf("%d runs at once, %d entries of %d kept, %d lost\n", BUILDS, lines,
                static_cast<int>(entries.size()), lost);
}

}  // namespace
