// Compiles into objects named in other directories (-c -o dir/x.obj, as build
// systems compile): each compile's own files lie beside its object, named
// after it, so that compiles of same-name sources started together from one
// directory share nothing; and a link takes an object for C++ by the
// template information file beside that object alone.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/e2e/build_words.h"

namespace {

using ObjectDirs = E2eFixture;

std::string dir_of(int build) {
    return "d" + std::to_string(build);
}

// A name the control program formed from a relative one: absolute, with the
// platform's separators.
std::string formed(const e2e_sandbox& box, const std::string& relative) {
    return e2e_joined_path(e2e_work_path(box, relative));
}

// The C++ source's chain of one build: its front end ran beside the object
// on the build's own source and intermediate C, the C compiler read that
// intermediate C, and the assembler wrote the object from the C compiler's
// output.
void expect_own_chain(const e2e_sandbox& box, const e2e_result& r, const std::string& dir,
                      bool keep_temps) {
    std::vector<e2e_record> fenk = records_of(r, "fenk");
    std::vector<e2e_record> balk = records_of(r, "balk");
    std::vector<e2e_record> tursk = records_of(r, "tursk");
    ASSERT_EQ(fenk.size(), 1u);
    ASSERT_GE(balk.size(), 1u);
    ASSERT_GE(tursk.size(), 1u);
    const std::string ic = formed(box, dir + "/main.ic");
    EXPECT_EQ(fenk[0].cwd, e2e_system_path(formed(box, dir)));
    EXPECT_EQ(word_after(fenk[0].words, "-o"), ic);
    EXPECT_EQ(fenk[0].words.back(), formed(box, dir + "/main.cpp"));
    EXPECT_EQ(balk[0].words.back(), ic);
    if (keep_temps) {
        EXPECT_EQ(word_after(balk[0].words, "-o"), formed(box, dir + "/main.src"));
    }
    EXPECT_EQ(word_after(tursk[0].words, "-o"), dir + "/main.obj");
    EXPECT_EQ(tursk[0].words.back(), word_after(balk[0].words, "-o"));
}

// Many pairs of same-name sources compiled at once from one directory, each
// into an object of its own directory, as Ninja runs the compiles of two
// programs in the top of the build tree.
TEST_F(ObjectDirs, same_name_sources_compiled_at_once_into_other_directories_share_nothing) {
    constexpr int BUILDS = 16;
    for (bool keep_temps : {false, true}) {
        SCOPED_TRACE(keep_temps ? "-tmp" : "default");
        ASSERT_TRUE(fresh_sandbox(&box, "same-names"));
        words expected = {"Template.dir/"};
        for (int i = 0; i < BUILDS; ++i) {
            std::string dir = dir_of(i);
            e2e_write_file(box, dir + "/main.cpp", "instantiate v" + std::to_string(i) + "\n");
            for (const char* file : {"/", "/main.cpp", "/main.obj", "/main.ti"}) {
                expected.push_back(dir + file);
            }
            if (keep_temps) {
                for (const char* file : {"/main.ic", "/main.src"}) expected.push_back(dir + file);
            }
            expected.push_back("Template.dir/v" + std::to_string(i) + ".obj");
            if (keep_temps) {
                for (const char* file : {".ic", ".src"}) {
                    expected.push_back("Template.dir/v" + std::to_string(i) + file);
                }
            }
        }
        std::vector<e2e_running*> running;
        for (int i = 0; i < BUILDS; ++i) {
            e2e_request request;
            request.args = {"-c", "-o", dir_of(i) + "/main.obj", dir_of(i) + "/main.cpp"};
            if (keep_temps) request.args.insert(request.args.begin(), "-tmp");
            // The front ends linger, so that the compiles overlap.
            request.env = {e2e_set("VELK_STANDIN_SLEEP", "fenk=50")};
            request.log_file = box.root + "/log-" + std::to_string(i);
            running.push_back(e2e_start(box, request));
            ASSERT_NE(running.back(), nullptr);
        }
        for (int i = 0; i < BUILDS; ++i) {
            SCOPED_TRACE("build of " + dir_of(i));
            e2e_result r = e2e_finish(running[i]);
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(r.err, "");
            expect_own_chain(box, r, dir_of(i), keep_temps);
            // The build's own template information, with one header.
            std::string ti = e2e_read_text(box, dir_of(i) + "/main.ti");
            EXPECT_NE(ti.find("fnm:" + dir_of(i) + "/main.cpp\n"), std::string::npos) << ti;
            EXPECT_NE(ti.find("made by fenk from " + formed(box, dir_of(i) + "/main.cpp") + "\n"),
                      std::string::npos)
                << ti;
            EXPECT_EQ(ti.find("cmd:"), ti.rfind("cmd:")) << ti;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(e2e_list_files(box.work_dir), expected);
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
    }
}

// Where the object lies decides where the front end runs and how its names
// are given; a compile into the current directory is left as it always was.
TEST_F(ObjectDirs, the_front_end_runs_beside_an_object_in_another_directory) {
    struct place {
        const char* object;
        bool elsewhere;
    };
    const place places[] = {
        {"main.obj", false},         {"./main.obj", false},
        {"missing/main.obj", false},  // left to the assembler, which cannot write it
        {"out/main.obj", true},      {"out/../out/main.obj", true},
    };
    // Alone, the build's front end writes its instantiations into the
    // instantiation directory itself; while another build holds that
    // directory, into a directory of its own there.
    for (const place& p : places) {
        for (bool shared : {false, true}) {
            SCOPED_TRACE(std::string(p.object) + (shared ? ", another build in place" : ""));
            ASSERT_TRUE(fresh_sandbox(&box, "front-end-place"));
            e2e_make_dir(box, "out");
            e2e_write_file(box, "src/main.cpp", "int a;\n");
            plat_lock* in_place = nullptr;
            if (shared) {
                in_place = plat_lock_open(e2e_work_path(box, "Template.dir.own").c_str());
                ASSERT_NE(in_place, nullptr);
                ASSERT_EQ(plat_lock_take(in_place, 1, 0), 0);
            }
            e2e_result r = e2e_velk(box, {"-Iinc", "--preinclude", "pre.h", "-I/abs/inc", "-c",
                                          "-o", p.object, "src/main.cpp"});
            plat_lock_close(in_place);
            std::vector<e2e_record> fenk = records_of(r, "fenk");
            ASSERT_EQ(fenk.size(), 1u);
            const words& got = fenk[0].words;
            if (p.elsewhere) {
                EXPECT_EQ(fenk[0].cwd, e2e_system_path(formed(box, "out")));
                EXPECT_TRUE(has_word(got, "-I" + formed(box, "inc")));
                EXPECT_EQ(word_after(got, "--preinclude"), formed(box, "pre.h"));
                EXPECT_EQ(got.back(), formed(box, "src/main.cpp"));
                EXPECT_EQ(word_after(got, "-o"), formed(box, "out/main.ic"));
            } else {
                EXPECT_EQ(fenk[0].cwd, e2e_system_path(box.work_dir));
                EXPECT_TRUE(has_word(got, "-Iinc"));
                EXPECT_EQ(word_after(got, "--preinclude"), "pre.h");
                EXPECT_EQ(got.back(), "src/main.cpp");
                EXPECT_EQ(word_after(got, "-o"), "main.ic");
            }
            // An absolute directory stays as it was given; the C compiler runs
            // where the build started and gets the user's words unchanged.
            EXPECT_TRUE(has_word(got, "-I/abs/inc"));
            std::vector<e2e_record> balk = records_of(r, "balk");
            ASSERT_EQ(balk.size(), 1u);
            EXPECT_EQ(balk[0].cwd, e2e_system_path(box.work_dir));
            EXPECT_TRUE(has_word(balk[0].words, "-Iinc"));
            if (std::string(p.object) == "missing/main.obj") continue;
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(e2e_file_exists(box, "main.ti"), !p.elsewhere);
            EXPECT_EQ(e2e_file_exists(box, "out/main.ti"), p.elsewhere);
        }
    }
}

// Only a compile that stops at one source's object counts: a run that
// stops earlier, or has several sources, names its files after the sources
// in the current directory, whatever -o says.
TEST_F(ObjectDirs, other_stops_and_several_sources_keep_their_files_in_the_current_directory) {
    struct line {
        words args;
        const char* front_end_output;
    };
    const line lines[] = {
        {{"-cc", "-o", "out/main.ic", "src/main.cpp"}, "out/main.ic"},
        {{"-cs", "-o", "out/main.src", "src/main.cpp"}, "main.ic"},
        {{"-c", "-o", "out/main.obj", "src/main.cpp", "src/b.c"}, "main.ic"},
    };
    for (const line& l : lines) {
        SCOPED_TRACE(l.args[0] + " " + l.args[2] + " with " + std::to_string(l.args.size() - 3) +
                     " source(s)");
        ASSERT_TRUE(fresh_sandbox(&box, "other-stops"));
        e2e_make_dir(box, "out");
        e2e_write_file(box, "src/main.cpp", "int a;\n");
        e2e_write_file(box, "src/b.c", "int b;\n");
        e2e_result r = e2e_velk(box, l.args);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<e2e_record> fenk = records_of(r, "fenk");
        ASSERT_EQ(fenk.size(), 1u);
        EXPECT_EQ(fenk[0].cwd, e2e_system_path(box.work_dir));
        EXPECT_EQ(fenk[0].words.back(), "src/main.cpp");
        EXPECT_EQ(word_after(fenk[0].words, "-o"), l.front_end_output);
        EXPECT_TRUE(e2e_file_exists(box, "main.ti"));
        EXPECT_FALSE(e2e_file_exists(box, "out/main.ti"));
    }
}

// An object named other than its source (CMake's main.cpp.obj) keeps its
// template information under its own name; the front end finds what it
// wrote before, so that the headers build up from compile to compile.
TEST_F(ObjectDirs, template_information_is_named_after_an_object_named_apart_from_its_source) {
    e2e_write_file(box, "src/main.cpp", "instantiate v\n");
    e2e_make_dir(box, "out");
    for (int compile = 1; compile <= 2; ++compile) {
        e2e_result r = e2e_velk(box, {"-c", "-o", "out/main.cpp.obj", "src/main.cpp"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    EXPECT_EQ(e2e_list_files(e2e_work_path(box, "out")), (words{"main.cpp.obj", "main.cpp.ti"}));
    std::string ti = e2e_read_text(box, "out/main.cpp.ti");
    // Two headers in front of the one text the front end wrote.
    EXPECT_EQ(ti.find("cmd:", ti.find("cmd:") + 1) != std::string::npos, true) << ti;
    EXPECT_EQ(ti.find("made by fenk"), ti.rfind("made by fenk")) << ti;
    EXPECT_NE(ti.find("ifn:"), std::string::npos) << ti;
}

// A link takes an object for C++ by the template information file beside
// the object, never by a file of the same base name in the current
// directory (another program's, left there by its compile).
TEST_F(ObjectDirs, a_link_looks_for_template_information_beside_each_object) {
    e2e_write_file(box, "main.ti", "made by fenk from app/main.cpp\n");
    e2e_write_file(box, "boot/main.obj", "made by tursk\n");
    e2e_result c_link = e2e_velk(box, {"-o", "boot.abs", "boot/main.obj"});
    ASSERT_EQ(c_link.exit_code, 0) << c_link.err;
    EXPECT_EQ(e2e_tool_sequence(c_link), (words{"jorsk", "wirk"}));

    e2e_write_file(box, "app/main.obj", "made by tursk\n");
    e2e_write_file(box, "app/main.ti", "made by fenk from app/main.cpp\n");
    e2e_result cxx_link = e2e_velk(box, {"-o", "app.abs", "app/main.obj"});
    ASSERT_EQ(cxx_link.exit_code, 0) << cxx_link.err;
    EXPECT_EQ(e2e_tool_sequence(cxx_link),
              (words{"hovsk", "jorsk", "sarsk", "gamsk", "balk", "tursk", "jorsk", "wirk"}));
}

}  // namespace
