// What the control program does with input it should not have been given:
// names and arguments beyond every fixed buffer, quote and "%" characters,
// binary command files, deep nesting, temporary and current directories it
// cannot use, tools that are missing, killed or fail. Each row is one run
// with its exact message and status, after which nothing is left behind but
// what the user had and what the build made.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/build_words.h"

namespace {

using BadInput = E2eFixture;

struct file_spec {
    std::string name;  // relative to the working directory unless absolute
    std::string content;
};

struct bad_input {
    std::string label;
    words args;
    std::vector<e2e_env_change> env;
    std::vector<file_spec> files;
    std::string err;  // exact; "{cc}" stands for the stem of a temporary name
    int status;
    words left;  // the working directory afterwards, the inputs included
    // Optional: makes what the row needs beyond files and may move the
    // working directory; returns a reason to skip the row, or "".
    std::string (*prepare)(e2e_sandbox* box) = nullptr;
    std::string input = "";
    words received = {};  // words the first tool must have received
};

const std::string a_c = "int a;\n";
const words built = {"a.abs", "a.c", "a.map", "a.obj"};

std::string repeated(char c, std::size_t count) {
    return std::string(count, c);
}

// The lines as the control program writes them: each cut to the 1022
// characters its message buffer has room for before the newline.
std::string cut_lines(const std::string& text) {
    std::string cut;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        cut += text.substr(start, std::min<std::size_t>(end - start, 1022));
        if (end < text.size()) cut += '\n';
        start = end + 1;
    }
    return cut;
}

// In every text of a row, "{root}" is the row's sandbox directory as the
// system gives it and "{ROOT}" the same as the control program joins it.
std::string placed(std::string text, const e2e_sandbox& box) {
    for (auto [mark, value] : {std::pair<std::string, std::string>{"{root}", box.root},
                               {"{ROOT}", e2e_joined_path(box.root)}}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

// Whether the text is the expected one, where "{cc}" in it may stand for
// "cc" and six letters or digits.
bool matches(const std::string& expected, const std::string& text) {
    std::size_t mark = expected.find("{cc}");
    if (mark == std::string::npos) return text == expected;
    const std::size_t stem = 8;
    std::string tail = expected.substr(mark + 4);
    if (text.size() != mark + stem + tail.size()) return false;
    if (text.compare(0, mark, expected, 0, mark) != 0 || text.compare(mark, 2, "cc") != 0) {
        return false;
    }
    for (std::size_t i = mark + 2; i < mark + stem; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
    }
    return text.compare(mark + stem, tail.size(), tail) == 0;
}

// Whether a file can be created in the directory; the rows that take away
// the permission to write cannot make writes fail for a privileged user.
bool can_create_in(const std::string& directory) {
    std::string probe = directory + "/probe";
    FILE* stream = plat_create_stream(probe.c_str());
    if (stream == nullptr) return false;
    std::fclose(stream);
    plat_delete_file(probe.c_str());
    return true;
}

std::string read_only_tmpdir(e2e_sandbox* box) {
    namespace fs = std::filesystem;
    fs::permissions(box->tmp_dir,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write |
                        fs::perms::owner_read,
                    fs::perm_options::remove);
    if (can_create_in(box->tmp_dir)) return "permission bits do not stop this user's writes";
    return "";
}

std::string read_only_work_dir(e2e_sandbox* box) {
    namespace fs = std::filesystem;
    e2e_write_file(*box, "a.c", a_c);
    fs::permissions(box->work_dir,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (can_create_in(box->work_dir)) return "permission bits do not stop this user's writes";
    return "";
}

std::string tools_in_dir_with_blanks(e2e_sandbox* box) {
    e2e_make_dir(*box, box->root + "/tool dir");
    e2e_install_tools(box->root + "/tool dir");
    return "";
}

// Rows whose names the file system of Windows cannot hold.
std::string names_with_double_quotes(e2e_sandbox*) {
#ifdef _WIN32
    return "Windows file names cannot hold a double quote";
#else
    return "";
#endif
}

std::string paths_of_thousands(e2e_sandbox*) {
#ifdef _WIN32
    return "Windows paths are limited to 260 characters";
#else
    return "";
#endif
}

// A working directory of the given depth in characters below the sandbox.
std::string deep_work_dir(e2e_sandbox* box, std::size_t depth) {
    std::string skip = paths_of_thousands(box);
    if (!skip.empty()) return skip;
    std::string path = box->work_dir;
    const std::string part = "/" + repeated('d', 200);
    while (path.size() < box->work_dir.size() + depth) path += part;
    e2e_make_dir(*box, path);
    box->work_dir = path;
    return "";
}

std::string work_dir_beyond_full_path(e2e_sandbox* box) {
    return deep_work_dir(box, 2100);
}

std::string work_dir_beyond_walker(e2e_sandbox* box) {
    // The instantiation directory's absolute path is then too long for the
    // directory walker; the clean-up must still remove it.
    return deep_work_dir(box, 1030);
}

// n<i>.cmd. Appended in place: g++ 12 at -O3 takes "n" + std::to_string(...)
// for an overlapping copy and warns (-Wrestrict).
std::string nested_name(int i) {
    return std::string("n").append(std::to_string(i)).append(".cmd");
}

// A chain of command files n0.cmd .. n<count-1>.cmd, the last holding the
// words, and a source.
std::vector<file_spec> nested_files(int count, const std::string& words) {
    std::vector<file_spec> files = {{"a.c", a_c}};
    for (int i = 0; i < count; ++i) {
        std::string next =
            i + 1 < count ? std::string("-f ").append(nested_name(i + 1)).append("\n") : words;
        files.push_back({nested_name(i), next});
    }
    return files;
}

words with_nested(int count, words left) {
    for (int i = 0; i < count; ++i) left.push_back(nested_name(i));
    std::sort(left.begin(), left.end());
    return left;
}

std::vector<bad_input> rows() {
    const std::string long_name = repeated('x', 3000);
    const std::string over_token = repeated('t', 5000);
    const std::string cut_token = repeated('t', 4096);
    const std::string exact_token = repeated('e', 4093) + ".zz";
    // Directories of 200 characters each: 19 take a path close to the 4096
    // characters of the tools' command-file reader, 24 beyond them.
    std::string deep_source = "{root}";
    for (int i = 0; i < 19; ++i) deep_source += "/" + repeated('s', 200);
    std::string over_tool_token = "{root}";
    for (int i = 0; i < 24; ++i) over_tool_token += "/" + repeated('p', 200);
    const std::string cannot_execute = "velk: F 007: cannot execute command: ";
    const std::string cannot_write = "velk: E 009: cannot open file for writing: ";
    // The separator velk puts between TMPDIR and a temporary name.
    const std::string separator(1, e2e_separator());
    const std::string killed = "tursk=" + std::to_string(SIGABRT);

    return {
        // ---- arguments beyond the 1024-byte message buffer ----------------
        {"overlong file name",
         {long_name + ".zz"},
         {},
         {},
         "velk: E 016: unhandled input file: " + long_name + ".zz" + "\n",
         1,
         {}},
        {"overlong option",
         {"-" + long_name, "a.c"},
         {},
         {{"a.c", a_c}},
         "velk: E 022: unrecognized command line option: -" + long_name + "\n",
         1,
         {"a.c"}},
        {"overlong control",
         {"a.c", long_name},
         {},
         {{"a.c", a_c}},
         "velk: E 014: invalid control: " + long_name + "\n",
         1,
         {"a.c"}},
        {"overlong memory model",
         {"-M" + long_name, "a.c"},
         {},
         {{"a.c", a_c}},
         "velk: E 030: invalid memory model: " + long_name + "\n",
         1,
         {"a.c"}},
        {"overlong option in VELKOPT",
         {"a.c"},
         {e2e_set("VELKOPT", "-c -" + long_name)},
         {{"a.c", a_c}},
         "velk: E 022: unrecognized command line option: -" + long_name + "\n",
         1,
         {"a.c"}},
        {"overlong command file name",
         {"-f", long_name + ".cmd"},
         {},
         {},
         "velk: E 008: cannot open file for reading: " + long_name + ".cmd" + "\n",
         1,
         {}},
        {"overlong temporary directory",
         {"a.c"},
         {e2e_set("TMPDIR", "{root}/" + long_name)},
         {{"a.c", a_c}},
         cannot_write + "{root}/" + long_name + separator + "{cc}.cmd\n",
         1,
         {"a.c"}},
        {"overlong output name",
         {"-o", over_token + ".abs", "a.c"},
         {},
         {{"a.c", a_c}},
         "wirk: argument too long\n",
         1,
         {"a.c", "a.obj"}},

        // ---- command-file tokens against the 4096-character buffer --------
        {"command-file word of 5000 characters is cut",
         {"-f", "long.cmd"},
         {},
         {{"long.cmd", over_token + ".zz"}},
         "velk: E 014: invalid control: " + cut_token + "\n",
         1,
         {"long.cmd"}},
        {"command-file word of exactly 4096 characters at the end",
         {"-f", "exact.cmd"},
         {},
         {{"exact.cmd", exact_token}},
         "velk: E 016: unhandled input file: " + exact_token + "\n",
         1,
         {"exact.cmd"}},
        {"source path too long for the tool's command-file reader",
         {over_tool_token + "/a.c"},
         {},
         {},
         "balk: argument too long\n",
         1,
         {}},
        {"source path just within the tool's reader",
         {deep_source + "/a.c"},
         {},
         {{deep_source + "/a.c", a_c}},
         "",
         0,
         {"a.abs", "a.map", "a.obj"},
         paths_of_thousands},

        // ---- "%" and quote characters in names ------------------------------
        {"percent signs in an unknown file name",
         {"a.c", "%s%n%d%%.zz"},
         {},
         {{"a.c", a_c}},
         "velk: E 016: unhandled input file: %s%n%d%%.zz\n",
         1,
         {"a.c"}},
        {"percent signs in a source name",
         {"100%s%n.c"},
         {},
         {{"100%s%n.c", a_c}},
         "",
         0,
         {"100%s%n.abs", "100%s%n.c", "100%s%n.map", "100%s%n.obj"}},
        {"percent signs in a missing command file name",
         {"-f", "%s%n.cmd"},
         {},
         {},
         "velk: E 008: cannot open file for reading: %s%n.cmd\n",
         1,
         {}},
        {"single quote in a source name",
         {"it's.c"},
         {},
         {{"it's.c", a_c}},
         "",
         0,
         {"it's.abs", "it's.c", "it's.map", "it's.obj"},
         nullptr,
         "",
         {"it's.c"}},
        {"double quote in a source name",
         {"q\"x.c"},
         {},
         {{"q\"x.c", a_c}},
         "",
         0,
         {"q\"x.abs", "q\"x.c", "q\"x.map", "q\"x.obj"},
         names_with_double_quotes,
         "",
         {"q\"x.c"}},
        {"quotes and a blank in a source name",
         {"say \"it's\".c"},
         {},
         {{"say \"it's\".c", a_c}},
         "",
         0,
         {"say \"it's\".abs", "say \"it's\".c", "say \"it's\".map", "say \"it's\".obj"},
         names_with_double_quotes,
         "",
         {"say \"it's\".c"}},
        {"quoted define, a tab and a directory ending in a backslash",
         {"-DV=\"1.0\"", "-DT=a\tb", "-IC:\\inc\\", "a.c"},
         {},
         {{"a.c", a_c}},
         "",
         0,
         built,
         nullptr,
         "",
         {"-DV=\"1.0\"", "-DT=a\tb", "-IC:\\inc\\", "-Ms"}},
        {"a line end in a word no command file can carry",
         {"-DX=a\nb", "a.c"},
         {},
         {{"a.c", a_c}},
         "velk: E 015: invalid argument: -DX=a\nb\n",
         1,
         {"a.c"}},
        // Refused once the compiler has run: the error ends the run while the
        // compiler's command file waits to be deleted, the chain's assembly
        // file is under way and the assembler's command file has just been
        // made. None is left.
        {"a line end in a word for the assembler alone",
         {"-Wax\ny", "a.c"},
         {},
         {{"a.c", a_c}},
         "velk: E 015: invalid argument: x\ny\n",
         1,
         {"a.c"}},

        // ---- binary and malformed command files -----------------------------
        {"binary bytes in a command file",
         {"-f", "bin.cmd"},
         {},
         {{"bin.cmd", "\x01\x7f\x80\xfe\xff \x02.c"}},
         "velk: E 014: invalid control: \x01\x7f\x80\xfe\xff\n",
         1,
         {"bin.cmd"}},
        {"a NUL byte ends a command-file word",
         {"-f", "zero.cmd"},
         {},
         {{"zero.cmd", std::string("ab\0cd.c a.c", 11)}},
         "velk: E 014: invalid control: ab\n",
         1,
         {"zero.cmd"}},
        {"binary bytes from standard input",
         {"-f", "-"},
         {},
         {},
         "velk: E 014: invalid control: \x80\x81\n",
         1,
         {},
         nullptr,
         "\x80\x81 \t\r\n"},
        {"unclosed quote in a command file",
         {"-f", "quote.cmd"},
         {},
         {{"quote.cmd", "a.c '-DX=\x01"}},
         "velk: E 012: missing quote in command file: <unknown>\n",
         1,
         {"quote.cmd"}},
        {"command files nested 24 deep",
         {"-f", "n0.cmd"},
         {},
         nested_files(24, "-c a.c"),
         "",
         0,
         with_nested(24, {"a.c", "a.obj"})},
        {"command files nested 25 deep",
         {"-f", "n0.cmd"},
         {},
         nested_files(25, "-c a.c"),
         "velk: E 013: command files nested too deep: <unknown>\n",
         1,
         with_nested(25, {"a.c"})},
        {"a command file that is a directory",
         {"-f", "cmd.d"},
         {},
         {{"cmd.d/x", ""}},
         "velk: E 008: cannot open file for reading: cmd.d\n",
         1,
         {"cmd.d/", "cmd.d/x"}},

        // ---- the argument vector itself -------------------------------------
        {"-f as the last argument",
         {"a.c", "-f"},
         {},
         {{"a.c", a_c}},
         "velk: E 008: cannot open file for reading: <unknown>\n",
         1,
         {"a.c"}},
        {"a lone dash",
         {"a.c", "-"},
         {},
         {{"a.c", a_c}},
         "velk: E 022: unrecognized command line option: -\n",
         1,
         {"a.c"}},
        {"an empty argument",
         {"a.c", ""},
         {},
         {{"a.c", a_c}},
         "velk: E 014: invalid control: \n",
         1,
         {"a.c"}},
        {"an empty VELKOPT", {"a.c"}, {e2e_set("VELKOPT", "")}, {{"a.c", a_c}}, "", 0, built},
        {"a VELKOPT of blanks, tabs and line ends",
         {"a.c"},
         {e2e_set("VELKOPT", " \t\n \n\t ")},
         {{"a.c", a_c}},
         "",
         0,
         built},
        {"an unknown extension",
         {"a.c", "b.xyz"},
         {},
         {{"a.c", a_c}, {"b.xyz", ""}},
         "velk: E 016: unhandled input file: b.xyz\n",
         1,
         {"a.c", "b.xyz"}},
        {"a control",
         {"a.c", "main"},
         {},
         {{"a.c", a_c}},
         "velk: E 014: invalid control: main\n",
         1,
         {"a.c"}},

        // ---- temporary and current directories ------------------------------
        {"missing TMPDIR",
         {"a.c"},
         {e2e_set("TMPDIR", "{root}/missing")},
         {{"a.c", a_c}},
         cannot_write + "{root}/missing" + separator + "{cc}.cmd\n",
         1,
         {"a.c"}},
        {"TMPDIR naming a file",
         {"a.c"},
         {e2e_set("TMPDIR", "{root}/file")},
         {{"a.c", a_c}, {"{root}/file", "x"}},
         cannot_write + "{root}/file" + separator + "{cc}.cmd\n",
         1,
         {"a.c"}},
        {"read-only TMPDIR",
         {"a.c"},
         {},
         {{"a.c", a_c}},
         cannot_write + "{root}/tmp" + separator + "{cc}.cmd\n",
         1,
         {"a.c"},
         read_only_tmpdir},
        {"missing TMPDIR in a dry run",
         {"-v0", "a.c"},
         {e2e_set("TMPDIR", "{root}/missing")},
         {{"a.c", a_c}},
         "",
         0,
         {"a.c"}},
        {"read-only current directory",
         {"a.c"},
         {e2e_unset("TMPDIR")},
         {},
         cannot_write + "{cc}.cmd\n",
         1,
         {"a.c"},
         read_only_work_dir},
        {"current directory too deep for an absolute name, C",
         {"a.c"},
         {},
         {{"a.c", a_c}},
         "",
         0,
         built,
         work_dir_beyond_full_path},
        {"current directory too deep for an absolute name, C++",
         {"m.cc"},
         {},
         {{"m.cc", "instantiate V\n"}},
         "velk: E 020: cannot determine current directory\n",
         1,
         {"m.cc"},
         work_dir_beyond_full_path},
        {"current directory too deep for the directory walker, C++",
         {"m.cc"},
         {},
         {{"m.cc", "instantiate V\n"}},
         "",
         0,
         {"m.abs", "m.cc", "m.map", "m.obj", "m.ti"},
         work_dir_beyond_walker},

        // ---- tools -----------------------------------------------------------
        {"a tool directory with blanks",
         {"a.c"},
         {e2e_set("VELKBIN", "{root}/tool dir")},
         {{"a.c", a_c}},
         "",
         0,
         built,
         tools_in_dir_with_blanks},
        {"a missing tool",
         {"a.c"},
         {e2e_set("VELKBIN", "{root}/empty")},
         {{"a.c", a_c}, {"{root}/empty/x", ""}},
         cannot_execute + e2e_tool_word("{ROOT}/empty", "balk") + "\n",
         2,
         {"a.c"}},
        {"a tool directory that is a file",
         {"a.c"},
         {e2e_set("VELKBIN", "{root}/file")},
         {{"a.c", a_c}, {"{root}/file", "x"}},
         cannot_execute + e2e_tool_word("{ROOT}/file", "balk") + "\n",
         2,
         {"a.c"}},
        {"a tool killed by a signal",
         {"a.c"},
         {e2e_set("VELK_STANDIN_SIGNAL", killed)},
         {{"a.c", a_c}},
         "",
         e2e_status_after_raise(),
         {"a.c"}},
        {"a tool exiting with 255",
         {"a.c"},
         {e2e_set("VELK_STANDIN_FAIL", "jorsk=255")},
         {{"a.c", a_c}},
         "jorsk: failing with status 255 as asked\n" + cannot_execute +
             e2e_tool_word(e2e_toolbin(), "jorsk") + "\n",
         2,
         {"a.c", "a.obj"}},
        {"a tool exiting with 3, as an interrupted one does",
         {"a.c"},
         {e2e_set("VELK_STANDIN_FAIL", "tursk=3")},
         {{"a.c", a_c}},
         "tursk: failing with status 3 as asked\n",
         3,
         {"a.c"}},
        {"a tool that succeeds without writing its output",
         {"a.c"},
         {e2e_set("VELK_STANDIN_NOWRITE", "balk")},
         {{"a.c", a_c}},
         "",
         0,
         built},
    };
}

TEST_F(BadInput, every_row_ends_as_expected_and_leaves_nothing_behind) {
    int tried = 0;
    int skipped = 0;
    for (const bad_input& row : rows()) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(fresh_sandbox(&box, "bad"));
        e2e_sandbox run_box = box;
        std::string skip = row.prepare != nullptr ? row.prepare(&run_box) : "";
        // A sandbox whose permissions a row took away must stay removable.
        auto give_back_permissions = [&] {
            for (const std::string& dir : {box.tmp_dir, box.work_dir}) {
                std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add);
            }
        };
        // The harness removes its sandboxes with the engine's own
        // remove_tree, which cannot descend into the deep rows' paths.
        auto drop_sandbox = [&] {
            give_back_permissions();
            if (plat_getenv("VELK_E2E_KEEP") != nullptr) return;
            std::error_code ignored;
            std::filesystem::remove_all(box.root, ignored);
        };
        if (!skip.empty()) {
            drop_sandbox();
            std::printf("row skipped: %s: %s\n", row.label.c_str(), skip.c_str());
            ++skipped;
            continue;
        }
        for (const file_spec& file : row.files) {
            e2e_write_file(run_box, placed(file.name, box), file.content);
        }
        e2e_request request;
        for (const std::string& arg : row.args) request.args.push_back(placed(arg, box));
        for (const e2e_env_change& change : row.env) {
            request.env.push_back({change.name, placed(change.value, box), change.unset});
        }
        request.input = row.input;
        e2e_result r = e2e_run(run_box, request);
        give_back_permissions();
        ++tried;

        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, row.status) << r.err;
        std::string err = cut_lines(placed(row.err, box));
        EXPECT_TRUE(matches(err, r.err)) << "expected: " << err << "\nseen:     " << r.err;
        EXPECT_EQ(e2e_list_files(run_box.work_dir), row.left);
        EXPECT_EQ(e2e_list_files(box.tmp_dir), words{});
        for (const std::string& word : row.received) {
            EXPECT_TRUE(!r.records.empty() && has_word(r.records[0].words, word)) << word;
        }
        drop_sandbox();
    }
    std::printf("bad-input rows: %d run, %d skipped\n", tried, skipped);
}

}  // namespace
