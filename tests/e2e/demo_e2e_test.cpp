// The demonstration toolchain end to end: velk with the demonstration tools
// (tools/demo) builds the example program of examples/ into absolute files,
// which the host's objcopy then reads back.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/e2e/harness.h"
#include "tools/demo/demo.h"

namespace {

using words = std::vector<std::string>;

// The host programs the demonstration tools run, and ar for a library.
const char* const host_programs[] = {"gcc", "g++", "as", "ld", "objcopy", "nm", "size", "ar"};

class DemoE2e : public E2eFixture {
   protected:
    void SetUp() override {
        E2eFixture::SetUp();
        for (const char* program : host_programs) {
            if (demo_find_program(program).empty()) {
                GTEST_SKIP() << program << " is not on PATH; the demonstration tools need it";
            }
        }
    }

    // velk with the demonstration tools and the arguments.
    e2e_result velk(const words& args, const std::vector<e2e_env_change>& env = {}) {
        e2e_request request;
        request.args = args;
        request.env = {e2e_set("VELKBIN", VELK_DEMOBIN), e2e_unset("VELK_DEMO_VERBOSE")};
        request.env.insert(request.env.end(), env.begin(), env.end());
        return e2e_run(box, request);
    }

    // The located program's image, as objcopy reads the file back in the
    // format given (empty: objcopy recognises it); empty when it cannot.
    std::string image_of(const std::string& file, const std::string& format) {
        e2e_request request;
        request.program = demo_find_program("objcopy");
        request.argv0 = "objcopy";
        if (!format.empty()) request.args = {"-I", format};
        request.args.insert(request.args.end(), {"-O", "binary", file, "image.bin"});
        plat_delete_file(e2e_work_path(box, "image.bin").c_str());
        e2e_result r = e2e_run(box, request);
        EXPECT_EQ(r.exit_code, 0) << "objcopy cannot read " << file << ": " << r.err;
        return r.exit_code == 0 ? e2e_read_file(box, "image.bin") : "";
    }
};

std::string example(const char* name) {
    return std::string(VELK_EXAMPLES_DIR) + "/" + name;
}

words example_sources() {
    return {example("main.c"), example("add.s"), example("scale.cpp")};
}

TEST_F(DemoE2e, LocatesTheExampleInEveryFormatWithTheSameImage) {
    // Without a format word the absolute file is the host's ELF file, whose
    // image the other formats must reproduce byte for byte.
    words args = example_sources();
    e2e_result r = velk(args);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(e2e_read_file(box, "main.abs").substr(0, 4),
              "\x7f"
              "ELF");
    std::string reference = image_of("main.abs", "");
    ASSERT_FALSE(reference.empty());

    struct format_case {
        const char* option;
        const char* output;
        const char* objcopy_format;
    };
    const format_case cases[] = {{"-srec", "example.sre", "srec"},
                                 {"-ihex", "example.hex", "ihex"}};
    for (const format_case& each : cases) {
        SCOPED_TRACE(each.option);
        words located = {"-v", each.option, "-o", each.output};
        located.insert(located.end(), args.begin(), args.end());
        r = velk(located);
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(image_of(each.output, each.objcopy_format), reference);
#ifndef _WIN32
        // The echo names every file as the system does, so that a shown
        // command can be run by hand.
        EXPECT_EQ(r.out.find('\\'), std::string::npos) << r.out;
#endif
    }

    // The map beside the last one names the C, assembly and C++ functions and
    // the muncher's count, so the whole C++ flow went through the host tools.
    std::string map = e2e_read_file(box, "example.map");
    EXPECT_NE(map.find("Format: Intel hex"), std::string::npos) << map;
    for (const char* symbol :
         {" main\n", " add\n", " scale\n", " __velk_ctor_count\n", " result\n"}) {
        EXPECT_NE(map.find(symbol), std::string::npos) << symbol << " not in\n" << map;
    }
    EXPECT_NE(r.out.find("gamsk"), std::string::npos) << r.out;
}

TEST_F(DemoE2e, BuildsCWithoutTheCxxToolsFromPathsWithBlanks) {
    // Names with blanks travel quoted in the command files, and a source
    // named with a backslash, passed on as it was typed, reaches the host
    // tools mapped.
    e2e_make_dir(box, "src dir");
    e2e_make_dir(box, "tmp dir");
    e2e_write_file(box, "src dir/main.c", e2e_read_file(box, example("main.c")));
    e2e_write_file(box, "src dir/add.s", e2e_read_file(box, example("add.s")));
    e2e_write_file(box, "src dir/scale.c",
                   "int scale(int value, int factor) { return value * factor; }\n");
    e2e_result r = velk(
        {"-v", "-srec", "-o", "c only.sre", "src dir/main.c", "src dir/add.s", "src dir\\scale.c"},
        {e2e_set("TMPDIR", e2e_work_path(box, "tmp dir"))});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("fenk"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("gamsk"), std::string::npos) << r.out;
    EXPECT_FALSE(image_of("c only.sre", "srec").empty());
    EXPECT_NE(e2e_read_file(box, "c only.map").find(" scale\n"), std::string::npos);
    // The scratch files of velk and the tools are gone.
    EXPECT_EQ(e2e_list_files(e2e_work_path(box, "tmp dir")), words{});
}

TEST_F(DemoE2e, LinksLibrariesOfTheUsersOwnButNotTheTargets) {
    // The target's -lcs, -lms, -lfps and -lrts must not reach the host
    // linker; -L and -l of a library made here must.
    e2e_write_file(box, "scale.c", "int scale(int value, int factor) { return value * factor; }\n");
    ASSERT_EQ(velk({"-c", "scale.c"}).exit_code, 0);
    e2e_make_dir(box, "lib");
    e2e_request archive;
    archive.program = demo_find_program("ar");
    archive.argv0 = "ar";
    archive.args = {"rcs", "lib/libscale.a", "scale.obj"};
    ASSERT_EQ(e2e_run(box, archive).exit_code, 0);

    e2e_result r = velk({"-v", "-srec", example("main.c"), example("add.s"), "-Llib", "-lscale"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(e2e_read_file(box, "main.map").find(" scale\n"), std::string::npos);
}

TEST_F(DemoE2e, CarriesEveryByteOfTheCxxAssemblyThroughIntermediateC) {
    // The C++ compiler's assembly holds quotes, backslashes and octal escapes
    // for this string; fenk must wrap them so that balk's C gives them back.
    e2e_write_file(
        box, "text.cpp",
        "extern \"C\" const char* text() { return \"<q\\\"b\\\\s\\tt\?\?=\\xc3\\xa9>\"; }\n");
    e2e_write_file(box, "main.c",
                   "const char* text(void);\nint main(void) { return text()[0]; }\n");
    e2e_result r = velk({"-srec", "main.c", "text.cpp"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::string image = image_of("main.sre", "srec");
    EXPECT_NE(image.find("<q\"b\\s\tt\?\?=\xc3\xa9>"), std::string::npos);
}

TEST_F(DemoE2e, PreprocessesWithTheHostCompilers) {
    e2e_write_file(box, "a.c", "int a = VALUE;\n");
    e2e_write_file(box, "b.cpp", "int b = VALUE;\n");
    e2e_result r = velk({"-E", "-DVALUE=42", "a.c", "b.cpp"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(e2e_read_file(box, "a.i").find("int a = 42;"), std::string::npos);
    EXPECT_NE(e2e_read_file(box, "b.i").find("int b = 42;"), std::string::npos);
}

// velk stopped while a tool runs a host program: the tool passes the stop
// on, so the host program ends with the build and does not run on after it.
TEST_F(DemoE2e, AStopReachesTheHostProgram) {
#ifdef _WIN32
    GTEST_SKIP() << "the stand-in host compiler is a shell script";
#else
    // A host compiler that notes its process and takes its time.
    e2e_write_file(box, "host/gcc", "#!/bin/sh\necho $$ > gcc.pid\nexec sleep 30\n");
    e2e_write_file(box, "a.c", "int a;\n");
    e2e_request request;
    request.program = "/bin/sh";
    // velk in the background has SIGINT ignored; SIGTERM stops it, and it
    // interrupts the tool it runs.
    request.args = {"-c",
                    "chmod +x host/gcc && PATH=\"$PWD/host:$PATH\" \"$0\" -c a.c & velk=$!\n"
                    "while [ ! -s gcc.pid ]; do sleep 0.01; done\n"
                    "kill -TERM $velk; wait $velk; echo \"velk ended: $?\"\n"
                    "for i in 1 2 3 4 5 6 7 8 9 10; do\n"
                    "  kill -0 $(cat gcc.pid) 2>/dev/null || { echo 'gcc ended'; exit 0; }\n"
                    "  sleep 0.1\n"
                    "done\n"
                    "kill $(cat gcc.pid); echo 'gcc ran on'\n",
                    e2e_velk_binary()};
    request.env = {e2e_set("VELKBIN", VELK_DEMOBIN)};
    e2e_result r = e2e_run(box, request);
    EXPECT_EQ(r.out, "velk ended: 143\ngcc ended\n") << r.err;
    EXPECT_FALSE(e2e_file_exists(box, "a.obj"));
#endif
}

TEST_F(DemoE2e, HostFailuresFailTheBuild) {
    struct failure_case {
        const char* label;
        const char* source;
        std::vector<e2e_env_change> env;
        const char* message;  // expected on the error stream
    };
    e2e_make_dir(box, "empty");
    const failure_case cases[] = {
        // gcc's own diagnostics, and its status ends the build.
        {"compile error", "int main(void) { return missing; }\n", {}, "missing"},
        // Without gcc on PATH the C compiler says what it looked for.
        {"no host compiler",
         "int main(void) { return 0; }\n",
         {e2e_set("PATH", e2e_work_path(box, "empty"))},
         "balk: cannot find the host program gcc on PATH"},
    };
    for (const failure_case& each : cases) {
        SCOPED_TRACE(each.label);
        e2e_write_file(box, "bad.c", each.source);
        e2e_result r = velk({"bad.c"}, each.env);
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(each.message), std::string::npos) << r.err;
        EXPECT_FALSE(e2e_file_exists(box, "bad.abs"));
        EXPECT_FALSE(e2e_file_exists(box, "bad.obj"));
    }
}

}  // namespace
