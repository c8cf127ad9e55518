// The message line byte for byte, the class statuses, and the adapters for
// the command-file reader, the text files and the memory manager.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/messages.h"
#include "flow_capture.h"
#include "startup/argfile.h"
#include "support/path.h"
#include "support/textfile.h"

namespace {

// Raises messages and calls the reporting adapters inside run_captured, then compares the exit
// status and the exact error text. Most tests walk a table whose rows pair an input with the
// expected status and line, and print a row's label or code when a check fails. A fatal message
// ends the run with status 2 and an error with 1, while a warning comes back to its caller, which
// the capture reports as CAPTURE_RETURNED. The adapters turn failure codes from other modules into
// these same messages.
struct message_case {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing and each row
    // carries its arguments as literals.
    void (*raise)();
    int status;
    const char* line;
};

TEST(Messages, line_format_and_status_by_class) {
    const message_case cases[] = {
        {"fatal with a slot name", [] { msg_fatal(MSG_CALLBACK_MISSING, "cc_progname_func"); }, 2,
         "velk: F 003: callback function not initialized: cc_progname_func\n"},
        {"fatal without argument", [] { msg_fatal(MSG_OUT_OF_MEMORY); }, 2,
         "velk: F 001: out of memory\n"},
        {"error, number below 10", [] { msg_error(MSG_CANNOT_READ, "x.c"); }, 1,
         "velk: E 008: cannot open file for reading: x.c\n"},
        {"error naming an option", [] { msg_error(MSG_MISSING_OPTION_ARG, "-o"); }, 1,
         "velk: E 021: missing argument for option: -o\n"},
        {"the literal text of 17", [] { msg_error(MSG_MISSING_INPUT); }, 1,
         "velk: E 017: missing input file(18, s)\n"},
        {"the target's model message", [] { msg_error(MSG_INVALID_MODEL, "x"); }, 1,
         "velk: E 030: invalid memory model: x\n"},
        {"warning with two arguments", [] { msg_warning(MSG_MULTIPLE_FILES, ".dsc", "b.dsc"); },
         CAPTURE_RETURNED, "velk: W 028: multiple .dsc files ignored: b.dsc\n"},
        {"a row no part raises", [] { msg_warning(MSG_NO_TEMP_DIR); }, CAPTURE_RETURNED,
         "velk: W 023: cannot find temporary directory\n"},
        {"another such row", [] { msg_warning(MSG_UNHANDLED_PRIVATE, "-Xq"); }, CAPTURE_RETURNED,
         "velk: W 027: unhandled private option: -Xq\n"},
        {"a percent sign in a name", [] { msg_error(MSG_UNHANDLED_INPUT, "100%d%s%n.zz"); }, 1,
         "velk: E 016: unhandled input file: 100%d%s%n.zz\n"},
    };
    // Each row gets a captured run of its own, because a fatal message or an error ends the run it
    // is raised in.
    for (const message_case& c : cases) {
        captured_run run = run_captured(c.raise);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.err, c.line) << c.what;
        // Messages of all three classes leave standard output empty.
        EXPECT_EQ(run.out, "") << c.what;
    }
}

TEST(Messages, an_overlong_line_is_cut_to_the_buffer) {
    // Static, because the lambda below captures nothing and can only reach a variable with static
    // storage.
    static const std::string long_name(10000, 'n');
    captured_run run = run_captured([] { msg_error(MSG_UNHANDLED_INPUT, long_name.c_str()); });
    EXPECT_EQ(run.status, 1);
    const std::string header = "velk: E 016: unhandled input file: ";
    // 1022 characters of message and the newline: the header takes 35, which leaves room for 987
    // of the 10000 letters.
    ASSERT_EQ(run.err.size(), 1023u);
    EXPECT_EQ(run.err.substr(0, header.size()), header);
    // The first character after the header that is not an n is the last one, at index 1022, so the
    // cut falls in the name and the newline is kept.
    EXPECT_EQ(run.err.find_first_not_of('n', header.size()), 1022u);
    EXPECT_EQ(run.err.back(), '\n');
}

TEST(Messages, a_line_that_just_fits_is_not_cut) {
    // 1022 characters of header and text, then the newline.
    const std::string header = "velk: W 016: unhandled input file: ";
    static std::string name;
    // The header has 35 characters, so the name gets 987 and the line is 1023 long with its
    // newline, the same length the overlong line is cut to. One letter more would be lost.
    name.assign(1022 - header.size(), 'f');
    captured_run run = run_captured([] { msg_warning(MSG_UNHANDLED_INPUT, name.c_str()); });
    EXPECT_EQ(run.err, header + name + "\n");
}

struct argfile_case {
    int kind;
    // Null where the reader has no name to give; the expected line then shows <unknown>, or no
    // name at all for lack of memory.
    const char* name;
    const char* line;  // with %s standing for the absolute form of the name
};

// The absolute form depends on the directory the test runs in, so it is worked out here and not
// written in the table. Lines without %s come back unchanged before full_path is called, which
// matters for the rows whose name is null.
std::string fill_absolute(const char* line, const char* name) {
    std::string result = line;
    size_t at = result.find("%s");
    if (at == std::string::npos) return result;
    char* absolute = full_path(name);
    result.replace(at, 2, absolute);
    // The text from full_path belongs to the caller and is released with free once it has been
    // copied into the result.
    std::free(absolute);
    return result;
}

TEST(ReportArgfileError, reports_each_kind_with_its_display_name) {
    // Open failures and a missing file show the name as it was given, while quote, read and
    // nesting errors show its absolute form.
    const argfile_case cases[] = {
        {ARGFILE_ERR_OPEN, "none.cmd", "velk: E 008: cannot open file for reading: none.cmd\n"},
        {ARGFILE_ERR_OPEN, nullptr, "velk: E 008: cannot open file for reading: <unknown>\n"},
        {ARGFILE_ERR_QUOTE, "q.cmd", "velk: E 012: missing quote in command file: %s\n"},
        {ARGFILE_ERR_QUOTE, nullptr, "velk: E 012: missing quote in command file: <unknown>\n"},
        {ARGFILE_ERR_MEMORY, nullptr, "velk: E 026: out of memory\n"},
        {ARGFILE_ERR_NO_FILE, nullptr, "velk: E 008: cannot open file for reading: <unknown>\n"},
        {ARGFILE_ERR_NO_FILE, "sub/x.cmd",
         "velk: E 008: cannot open file for reading: sub/x.cmd\n"},
        {ARGFILE_ERR_READ, "sub/r.cmd", "velk: E 025: read error in command file: %s\n"},
        {ARGFILE_ERR_NESTING, nullptr, "velk: E 013: command files nested too deep: <unknown>\n"},
        {ARGFILE_ERR_NESTING, "self.cmd", "velk: E 013: command files nested too deep: %s\n"},
    };
    for (const argfile_case& c : cases) {
        captured_run run = run_captured([&] { report_argfile_error(c.kind, c.name); });
        EXPECT_EQ(run.status, 1) << c.kind;
        EXPECT_EQ(run.err, fill_absolute(c.line, c.name)) << c.kind;
    }
}

TEST(ReportArgfileError, an_argument_too_long_is_left_to_the_reader) {
    // 0 and 99 stand beside the named kind to show that other values are passed over too: the call
    // returns and prints nothing. The cast gives the list a single element type.
    for (int kind : {static_cast<int>(ARGFILE_ERR_TOO_LONG), 0, 99}) {
        captured_run run = run_captured([&] { report_argfile_error(kind, "a.cmd"); });
        EXPECT_EQ(run.status, CAPTURE_RETURNED) << kind;
        EXPECT_EQ(run.err, "") << kind;
    }
}

TEST(EngineFileError, maps_text_file_failures_to_messages) {
    // The system's reason is in errno when the text file module reports; a
    // stream refused for want of memory is out of memory.
    struct {
        int error;
        // The value errno holds when the adapter is called. ENOMEM turns both kinds of open
        // failure into the fatal message with status 2, but a failed close stays error 024 with
        // status 1.
        int reason;
        const char* name;
        int status;
        const char* line;
    } cases[] = {
        {FILE_ERR_OPEN_READ, ENOENT, "a.ti", 1,
         "velk: E 008: cannot open file for reading: a.ti\n"},
        {FILE_ERR_OPEN_WRITE, EACCES, "cc1.cmd", 1,
         "velk: E 009: cannot open file for writing: cc1.cmd\n"},
        {FILE_ERR_CLOSE, EIO, nullptr, 1, "velk: E 024: error while closing file\n"},
        {FILE_ERR_OPEN_READ, ENOMEM, "a.ti", 2, "velk: F 001: out of memory\n"},
        {FILE_ERR_OPEN_WRITE, ENOMEM, "cc1.cmd", 2, "velk: F 001: out of memory\n"},
        {FILE_ERR_CLOSE, ENOMEM, nullptr, 1, "velk: E 024: error while closing file\n"},
    };
    for (const auto& c : cases) {
        captured_run run = run_captured([&] {
            // Set inside the captured run and directly before the call, so that no library call in
            // between can change errno.
            errno = c.reason;
            engine_file_error(c.error, c.name);
        });
        EXPECT_EQ(run.status, c.status) << c.error << " " << c.reason;
        EXPECT_EQ(run.err, c.line) << c.error << " " << c.reason;
    }
}

TEST(EngineOutOfMemory, is_fatal_whatever_the_code) {
    // Different codes must all give the same line and status, so the code never shows in the
    // message.
    for (int code : {1, 2, 5}) {
        captured_run run = run_captured([&] { engine_out_of_memory(code); });
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "velk: F 001: out of memory\n");
    }
}

}  // namespace
