// Outputs named by something other than a regular file: a symbolic link, a
// pipe or a device named as a file velk writes itself is written through, as
// any output named so, and stays what it was; a file replaced as a whole is
// the one a link leads to. Every special file lives in the sandbox: the
// device is a node of the null device made there (as root only).
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

using SpecialOutputs = E2eFixture;

#ifdef _WIN32

TEST_F(SpecialOutputs, need_posix) {
    GTEST_SKIP() << "no pipes or devices in the file system on Windows, and symbolic links need "
                    "a privilege that a test cannot count on";
}

#else

// The kind of a directory entry itself (a link is not followed).
mode_t entry_type(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// A pipe in the sandbox that the test itself holds open for reading, so
// that a run writing into it never waits for a reader.
class HeldFifo {
   public:
    explicit HeldFifo(const std::string& path) {
        if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~HeldFifo() {
        if (fd_ >= 0) close(fd_);
    }
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;
    bool ready() const { return fd_ >= 0; }
    // What has been written into it so far.
    std::string drain() const {
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = read(fd_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

   private:
    int fd_ = -1;
};

// A link named as an output, and the file at its end, which the run
// writes and whose content is read back.
struct linked_output {
    std::string name;    // in the working directory
    std::string target;  // the file at the end of the links
    bool target_exists;  // before the run, holding one line: "old.obj"
};

// A link, a link to a link, a link that leads nowhere yet: each stays a
// link, and the file at its end receives the content.
std::vector<linked_output> make_links(const e2e_sandbox& box) {
    e2e_make_dir(box, "elsewhere");
    std::string work = box.work_dir + "/";
    EXPECT_EQ(symlink("elsewhere/old", (work + "to-file").c_str()), 0);
    EXPECT_EQ(symlink("to-file", (work + "to-link").c_str()), 0);
    EXPECT_EQ(symlink("elsewhere/new", (work + "to-nothing").c_str()), 0);
    return {{"to-file", "elsewhere/old", true},
            {"to-link", "elsewhere/old", true},
            {"to-nothing", "elsewhere/new", false}};
}

// Before each run: the link's end as the case wants it.
void prepare_target(const e2e_sandbox& box, const linked_output& output) {
    plat_delete_file(e2e_work_path(box, output.target).c_str());
    if (output.target_exists) e2e_write_file(box, output.target, "old.obj\n");
}

// A C++ source with one instantiation, and the instantiation file's line
// for it.
std::string instantiating_source(const e2e_sandbox& box) {
    e2e_write_file(box, "a.cc", "instantiate vec\n");
    return e2e_joined_path(box.work_dir + "/Template.dir/vec.obj") + "\n";
}

// A trace as one build writes it.
void expect_one_build_trace(const std::string& text) {
    EXPECT_EQ(text.rfind("[\n{\"name\":\"process_name\",", 0), 0u) << text;
    EXPECT_EQ(text.find("process_name", 20), std::string::npos) << text;
    EXPECT_NE(text.find("{\"name\":\"tursk\",\"cat\":\"tool\""), std::string::npos) << text;
    EXPECT_TRUE(text.size() > 3 && text.compare(text.size() - 3, 3, "\n]\n") == 0) << text;
}

// The instantiation file, replaced as a whole, the trace, written in place,
// and the dependency file, written over.
TEST_F(SpecialOutputs, an_output_behind_a_link_is_written_where_the_link_leads) {
    const std::string listed = instantiating_source(box);
    const std::vector<linked_output> links = make_links(box);
    for (const char* option : {"--instantiation_file", "-trace", "--dependency_file"}) {
        for (const linked_output& output : links) {
            SCOPED_TRACE(std::string(option) + " " + output.name);
            prepare_target(box, output);
            e2e_result r = e2e_velk(box, {"-c", option, output.name, "a.cc"});
            EXPECT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(entry_type(e2e_work_path(box, output.name)), S_IFLNK);
            std::string text = e2e_read_text(box, output.target);
            if (std::string(option) == "-trace") {
                // What the link leads to held no trace: started afresh.
                expect_one_build_trace(text);
            } else if (std::string(option) == "--dependency_file") {
                EXPECT_EQ(text.rfind("a.obj: a.cc", 0), 0u) << text;
            } else {
                // Merged with what the file held, as always.
                EXPECT_EQ(text, listed + (output.target_exists ? "old.obj\n" : ""));
            }
        }
    }
}

TEST_F(SpecialOutputs, a_template_information_file_behind_a_link_gets_its_header_there) {
    e2e_write_file(box, "a.cc", "int a;\n");
    e2e_write_file(box, "elsewhere/a.ti", "earlier\n");
    ASSERT_EQ(symlink("elsewhere/a.ti", e2e_work_path(box, "a.ti").c_str()), 0);
    e2e_result r = e2e_velk(box, {"-c", "a.cc"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(entry_type(e2e_work_path(box, "a.ti")), S_IFLNK);
    std::string ti = e2e_read_text(box, "elsewhere/a.ti");
    EXPECT_EQ(ti.rfind("cmd:", 0), 0u) << ti;
    EXPECT_NE(ti.find("\nfnm:a.cc\n"), std::string::npos) << ti;
    EXPECT_EQ(ti.substr(ti.size() - 9), "\nearlier\n") << ti;
}

// A file velk writes itself, named by a pipe, by a link to the program's
// own standard output (as /dev/stdout is) while that is a pipe, or by a
// node of the null device in the sandbox (not the system's own).
TEST_F(SpecialOutputs, a_pipe_or_a_device_named_as_an_output_is_written_through) {
    struct output_case {
        const char* option;
        std::string source;
        std::string expected;  // how what the pipe receives begins; empty: a trace
    };
    const std::vector<output_case> outputs = {
        {"--instantiation_file", "a.cc", instantiating_source(box)},
        {"-trace", "a.cc", ""},
        {"--dependency_file", "a.cc", "a.obj: a.cc"},
    };
    auto expect_written = [](const output_case& output, const std::string& text) {
        if (output.expected.empty()) {
            expect_one_build_trace(text);
        } else {
            EXPECT_EQ(text.substr(0, output.expected.size()), output.expected) << text;
        }
    };
    // Where /proc/self/fd is (Linux), the link to the standard output.
    bool has_proc = plat_file_status("/proc/self/fd/1") != PLAT_MISSING;
    if (has_proc) {
        ASSERT_EQ(symlink("/proc/self/fd/1", e2e_work_path(box, "stdout").c_str()), 0);
    }
    HeldFifo fifo(e2e_work_path(box, "pipe"));
    HeldFifo standard_output(box.root + "/output");
    ASSERT_TRUE(fifo.ready() && standard_output.ready());
    for (const output_case& output : outputs) {
        SCOPED_TRACE(output.option);
        e2e_result r = e2e_velk(box, {"-c", output.option, "pipe", output.source});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        expect_written(output, fifo.drain());
        EXPECT_EQ(entry_type(e2e_work_path(box, "pipe")), S_IFIFO);
        if (!has_proc) continue;
        e2e_request request;
        request.args = {"-c", output.option, "stdout", output.source};
        request.output_file = box.root + "/output";
        r = e2e_run(box, request);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        expect_written(output, standard_output.drain());
        EXPECT_EQ(entry_type(e2e_work_path(box, "stdout")), S_IFLNK);
    }

    std::string null_node = e2e_work_path(box, "null");
    if (mknod(null_node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "making a device node needs root (mknod: " << std::strerror(errno) << ")";
    }
    for (const output_case& output : outputs) {
        SCOPED_TRACE(output.option);
        e2e_result r = e2e_velk(box, {"-c", output.option, "null", output.source});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(entry_type(null_node), S_IFCHR);
    }
    // Nothing was made beside the device either (a lock file).
    for (const std::string& file : e2e_list_files(box.work_dir)) {
        EXPECT_EQ(file.find("null."), std::string::npos) << file;
    }
}

#endif

}  // namespace
