// The dependency file as GNU make and Ninja read it, written from the
// demonstration tools' rules (the host compiler's -M): file names that need
// make's escapes, names make cannot be told, and a header that has gone.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/e2e/build_words.h"
#include "tools/demo/demo.h"

namespace {

// Headers whose names need make's escapes: a blank, '#', '$', a colon, a
// '%'; and one that the last test deletes.
const words odd_headers = {"sp c.h", "h#c.h", "d$c.h", "co:c.h", "p%c.h", "gone.h"};

std::string includes(const words& headers) {
    std::string text;
    for (const std::string& header : headers) text += "#include \"" + header + "\"\n";
    return text;
}

class DependencyMake : public E2eFixture {
   protected:
    void SetUp() override {
        E2eFixture::SetUp();
#ifdef _WIN32
        GTEST_SKIP() << "the names (a colon) and the build tools are those of POSIX";
#endif
        for (const char* program : {"gcc", "as", "make"}) {
            if (demo_find_program(program).empty()) GTEST_SKIP() << program << " is not on PATH";
        }
        for (const std::string& header : odd_headers) e2e_write_file(box, header, "\n");
        e2e_write_file(box, "main.c", includes(odd_headers) + "int main_value;\n");
        // An object named with a '%': unescaped, its rule would be a pattern.
        e2e_write_file(box, "100%.c", "#include \"p%c.h\"\nint percent;\n");
    }

    e2e_result run(const std::string& program, const words& args) {
        e2e_request request;
        request.program = demo_find_program(program);
        request.argv0 = program;
        request.args = args;
        request.env = {e2e_set("VELKBIN", VELK_DEMOBIN)};
        return e2e_run(box, request);
    }

    // velk with the demonstration tools.
    e2e_result velk(const words& args) {
        e2e_request request;
        request.args = args;
        request.env = {e2e_set("VELKBIN", VELK_DEMOBIN)};
        return e2e_run(box, request);
    }

    // Writes the file after every file there has been dated back by a
    // minute, so that it is newer than anything made, whatever the file
    // system's time resolution, and nothing lies in the future.
    void touch_later(const std::string& name, const std::string& content) {
        e2e_result r = run("sh", {"-c", "touch -d \"@$(($(date +%s) - 60))\" *"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        e2e_write_file(box, name, content);
    }

    void write_makefile(const std::string& objects) {
        e2e_write_file(box, "Makefile",
                       "OBJECTS := " + objects +
                           "\n"
                           "all: $(OBJECTS)\n"
                           "%.obj: %.c\n"
                           "\t'" +
                           e2e_velk_binary() +
                           "' -c -o $@ --dependency_file $*.d $<\n"
                           "-include $(OBJECTS:.obj=.d)\n");
    }
};

// make reads every rule: no rebuild when nothing changed, a rebuild when a
// header with an escaped name changed, of the object named with '%' too.
TEST_F(DependencyMake, MakeReadsEscapedNames) {
    write_makefile("main.obj 100%.obj");
    e2e_result first = run("make", {});
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(run("make", {"-q"}).exit_code, 0) << e2e_read_file(box, "main.d");
    EXPECT_EQ(e2e_read_file(box, "100%.d"), "100\\%.obj: 100%.c p%c.h\n\np\\%c.h:\n");

    touch_later("p%c.h", "\n");
    e2e_result rebuilt = run("make", {});
    ASSERT_EQ(rebuilt.exit_code, 0) << rebuilt.err;
    EXPECT_NE(rebuilt.out.find("-o main.obj"), std::string::npos) << rebuilt.out;
    EXPECT_NE(rebuilt.out.find("-o 100%.obj"), std::string::npos) << rebuilt.out;

    for (const char* header : {"sp c.h", "h#c.h", "d$c.h", "co:c.h"}) {
        SCOPED_TRACE(header);
        touch_later(header, "\n");
        EXPECT_EQ(run("make", {"-q"}).exit_code, 1);
        ASSERT_EQ(run("make", {}).exit_code, 0);
    }
}

// A header that has gone (its #include taken out of the source) stops no
// make run: its empty rule stands in for it.
TEST_F(DependencyMake, MakeSurvivesADeletedHeader) {
    e2e_write_file(box, "kept.h", "\n");
    e2e_write_file(box, "plain.c", includes({"kept.h", "gone.h"}) + "int plain;\n");
    write_makefile("plain.obj");
    ASSERT_EQ(run("make", {}).exit_code, 0);

    touch_later("plain.c", includes({"kept.h"}) + "int plain;\n");
    ASSERT_TRUE(plat_delete_file(e2e_work_path(box, "gone.h").c_str()) == 0);
    e2e_result after = run("make", {});
    EXPECT_EQ(after.exit_code, 0) << after.err;
    EXPECT_EQ(after.err, "");
    EXPECT_EQ(run("make", {"-q"}).exit_code, 0);
}

// Ninja takes the same headers from the file, unescaped, and rebuilds after
// a header has gone.
TEST_F(DependencyMake, NinjaReadsTheSameHeaders) {
    if (demo_find_program("ninja").empty()) GTEST_SKIP() << "ninja is not on PATH";
    e2e_write_file(box, "build.ninja",
                   "rule cc\n"
                   "  command = '" +
                       e2e_velk_binary() +
                       "' -c -o $out --dependency_file $out.d $in\n"
                       "  depfile = $out.d\n"
                       "  deps = gcc\n"
                       "build main.obj: cc main.c\n");
    e2e_result first = run("ninja", {});
    ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
    e2e_result deps = run("ninja", {"-t", "deps", "main.obj"});
    for (const std::string& header : odd_headers) {
        EXPECT_NE(deps.out.find("    " + header + "\n"), std::string::npos) << header << deps.out;
    }
    touch_later("main.c", includes({"sp c.h"}) + "int main_value;\n");
    ASSERT_TRUE(plat_delete_file(e2e_work_path(box, "gone.h").c_str()) == 0);
    e2e_result after = run("ninja", {});
    EXPECT_EQ(after.exit_code, 0) << after.out << after.err;
    EXPECT_EQ(run("ninja", {"-n"}).out.find("cc main.obj"), std::string::npos);
}

// A name make cannot be told (';', '=', a tab) leaves its rule out, with one
// warning for each such name, however many sources include it; make still
// reads the file.
TEST_F(DependencyMake, NamesMakeCannotReadLeaveTheirRuleOut) {
    const words untold = {"s;c.h", "e=c.h", "t\tc.h"};
    for (const std::string& header : untold) e2e_write_file(box, header, "\n");
    e2e_write_file(box, "a.c", includes(untold) + "int a;\n");
    e2e_write_file(box, "b.c", includes({"e=c.h"}) + "int b;\n");
    e2e_write_file(box, "c.c", includes({"sp c.h"}) + "int c;\n");
    e2e_result r = velk({"-c", "--dependency_file", "all.d", "a.c", "b.c", "c.c"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err,
              "velk: W 032: name make cannot read, dependency rule left out: s;c.h\n"
              "velk: W 032: name make cannot read, dependency rule left out: e=c.h\n");
    EXPECT_EQ(e2e_read_file(box, "all.d"), "c.obj: c.c sp\\ c.h\n\nsp\\ c.h:\n");

    e2e_write_file(box, "Makefile", "all: c.obj\n-include all.d\n");
    e2e_result make = run("make", {"-q"});
    EXPECT_EQ(make.exit_code, 0) << make.err;
    EXPECT_EQ(make.err, "");
}

}  // namespace
