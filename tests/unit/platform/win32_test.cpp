// What only Windows shows: the child's command line split back into its
// words, exit codes wider than 8 bits, the program search with ".exe",
// read-only files, links as reparse points, and the interrupt passed on to
// a running child. The child is platform_child.exe beside this program.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/platform.h"
#include "platform/win32/interrupt_child.h"
#include "tests/unit/platform/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using words = std::vector<std::string>;

// The child program, beside the running test program.
std::string child_program() {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    return (fs::path(std::string(self, length)).parent_path() / "platform_child.exe").string();
}

// Sets an environment variable for one test and removes it afterwards.
class EnvGuard {
   public:
    EnvGuard(const char* name, const std::string& value) : name_(name) {
        plat_setenv(name, value.c_str());
    }
    ~EnvGuard() { plat_unsetenv(name_); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

   private:
    const char* name_;
};

// The vector as the char* array plat_run takes; the words stay owned by
// the caller.
std::vector<char*> vector_of(words& list) {
    std::vector<char*> pointers;
    for (std::string& word : list) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The words the child wrote: lines "<length> <text>".
words words_written(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    words found;
    std::size_t length = 0;
    while (in >> length) {
        in.get();  // the blank
        std::string word(length, '\0');
        in.read(word.data(), static_cast<std::streamsize>(length));
        in.get();  // the newline
        found.push_back(word);
    }
    return found;
}

// Runs the program with the vector and returns the words the child saw,
// argv[0] first; empty when it did not run.
words round_trip(const std::string& program, words argv) {
    ScratchDir scratch;
    fs::path output = scratch.path() / "words.txt";
    EnvGuard guard("VELK_CHILD_OUTPUT", output.string());
    std::vector<char*> pointers = vector_of(argv);
    plat_run_result result;
    plat_run(program.c_str(), pointers.data(), &result);
    if (result.started != 1 || result.exit_code != 0) return {};
    return words_written(output);
}

TEST(PlatWin32Run, EveryWordArrivesAsItWasGiven) {
    // The rows hold the words after the program name.
    const words rows[] = {
        {"plain", "two words", "tab\there", "", "trailing blank "},
        {"a\"quote", "\"quoted\"", "\"", "\"\"", "mid\"dle\"quotes"},
        // Backslashes count only before a double quote, the word's own or
        // the one that closes it.
        {"dir\\", "dir with blank\\", "C:\\path\\file.c", "\\\\server\\share\\", "back\\\"slash",
         "two\\\\\"back", "\\\"", "end\\\\"},
        {""},
        // No wildcard expansion, no other character with a meaning.
        {"*.cpp", "a?b", "%PATH%", "(x;y)", "caf\xC3\xA9"},
    };
    const std::string program = child_program();
    for (const words& row : rows) {
        words argv = {program};
        argv.insert(argv.end(), row.begin(), row.end());
        EXPECT_EQ(round_trip(program, argv), argv) << testing::PrintToString(row);
    }
}

TEST(PlatWin32Run, TheProgramNameMayHoldABlank) {
    // As the child's name only: the program is found apart from it.
    words named = {"my name", "x y"};
    EXPECT_EQ(round_trip(child_program(), named), named);

    // As the path the program is started by, without its suffix, as the
    // control program starts a tool in a directory with a blank.
    ScratchDir scratch;
    fs::create_directory(scratch.path() / "tool bin");
    fs::copy_file(child_program(), scratch.path() / "tool bin" / "tool.exe");
    std::string tool = windows_form(scratch.name("tool bin/tool"));
    words started = {tool, "-f", "c m d.cmd"};
    EXPECT_EQ(round_trip(tool, started), started);
}

TEST(PlatWin32Run, FindsABareNameAlongPathWithTheSuffix) {
    const char* saved = plat_getenv("PATH");
    std::string old_path = saved != nullptr ? saved : "";
    std::string child_dir = fs::path(child_program()).parent_path().string();
    plat_setenv("PATH", (old_path + ";" + child_dir).c_str());
    words argv = {"platform_child", "found"};
    words seen = round_trip("platform_child", argv);
    plat_setenv("PATH", old_path.c_str());
    EXPECT_EQ(seen, argv);

    for (const char* absent : {"velk-absent-program", "C:\\velk-absent-dir\\program"}) {
        char* vector[] = {const_cast<char*>(absent), nullptr};
        plat_run_result result;
        plat_run(absent, vector, &result);
        EXPECT_EQ(result.started, 0) << absent;
    }
}

TEST(PlatWin32Run, ReportsTheWholeExitCode) {
    const struct {
        const char* code;
        int exit_code;
        int interrupted;
    } cases[] = {
        {"0", 0, 0},
        {"7", 7, 0},
        // The engine tells 256 (an interrupted tool) from 0 before it keeps
        // the low 8 bits.
        {"256", 256, 0},
        {"0xC0000005", static_cast<int>(0xC0000005u), 0},
        // The status of a program that Ctrl+C ended.
        {"0xC000013A", static_cast<int>(STATUS_CONTROL_C_EXIT), 1},
    };
    std::string program = child_program();
    for (const auto& c : cases) {
        EnvGuard guard("VELK_CHILD_EXIT", c.code);
        char* argv[] = {program.data(), nullptr};
        plat_run_result result;
        plat_run(program.c_str(), argv, &result);
        EXPECT_EQ(result.started, 1) << c.code;
        EXPECT_EQ(result.exit_code, c.exit_code) << c.code;
        EXPECT_EQ(result.interrupted, c.interrupted) << c.code;
        EXPECT_EQ(result.signal, 0) << c.code;
    }
}

TEST(PlatWin32Files, AReadOnlyFileGoesOnlyOnceMadeWritable) {
    ScratchDir scratch;
    std::string file = scratch.name("ro.txt");
    ASSERT_TRUE(write_file(file));
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(plat_delete_file(file.c_str()), -1);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(plat_make_writable(file.c_str()), 0);
    // The attribute goes; the others stay.
    DWORD attributes = GetFileAttributesA(file.c_str());
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(plat_make_writable(file.c_str()), 0);
    EXPECT_EQ(plat_delete_file(file.c_str()), 0);
    EXPECT_FALSE(fs::exists(file));
}

// A file whose deletion is pending (still held open by someone) refuses a
// new file of its name, on Windows with "access denied": the name counts as
// in use, so that the temporary names move on to the next one; so does a
// directory. Refusals with "access denied" without end (a directory no file
// can be made in) stop counting as names in use after a while. (Wine
// answers "exists" for both.)
TEST(PlatWin32Files, ANameWhoseDeletionIsPendingIsInUse) {
    ScratchDir scratch;
    std::string file = scratch.name("pending.tmp");
    HANDLE held = CreateFileA(file.c_str(), GENERIC_READ | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DeleteFileA(file.c_str()));
    int taken = 0;
    FILE* stream = plat_create_stream(file.c_str(), &taken);
    DWORD refusal = GetLastError();
    if (stream != nullptr) std::fclose(stream);
    CloseHandle(held);
    if (stream != nullptr) GTEST_SKIP() << "this system removes a file held open at once";
    EXPECT_EQ(taken, 1) << "refused with error " << refusal;

    std::string directory = scratch.name("dir");
    ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
    int answers_taken = 0;
    bool denied = false;
    for (int i = 0; i < 40; ++i) {
        int file_taken = -1;
        EXPECT_EQ(plat_create_file(directory.c_str(), &file_taken), -1);
        denied = GetLastError() == ERROR_ACCESS_DENIED;
        answers_taken += file_taken;
        if (file_taken == 0) break;
    }
    if (!denied) {
        EXPECT_EQ(answers_taken, 40);
        return;
    }
    EXPECT_GE(answers_taken, 8);
    EXPECT_LT(answers_taken, 40);
    // The count starts afresh once it has run out.
    int again_taken = -1;
    EXPECT_EQ(plat_create_file(directory.c_str(), &again_taken), -1);
    EXPECT_EQ(again_taken, 1);
}

TEST(PlatWin32Files, ALinkToADirectoryIsAnEntryOfItsOwn) {
    ScratchDir scratch;
    fs::create_directory(scratch.path() / "dir");
    ASSERT_TRUE(write_file(scratch.path() / "dir" / "kept.txt"));
    std::string link = scratch.name("link");
    // Wine's CreateSymbolicLinkA reports success and makes nothing.
    bool made = CreateSymbolicLinkA(
                    link.c_str(), scratch.name("dir").c_str(),
                    SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!made) GTEST_SKIP() << "cannot make a directory link here";
    EXPECT_EQ(plat_file_status(link.c_str()), PLAT_DIRECTORY);
    EXPECT_EQ(plat_entry_status(link.c_str()), PLAT_OTHER);
    EXPECT_EQ(plat_delete_file(link.c_str()), 0);
    EXPECT_EQ(plat_entry_status(link.c_str()), PLAT_MISSING);
    EXPECT_TRUE(fs::exists(scratch.path() / "dir" / "kept.txt"));
}

TEST(PlatWin32Environment, AnEmptyValueStaysSetAndChildrenSeeValues) {
    ASSERT_EQ(plat_setenv("VELK_WIN32_TEST", ""), 0);
    ASSERT_NE(plat_getenv("VELK_WIN32_TEST"), nullptr);
    EXPECT_STREQ(plat_getenv("VELK_WIN32_TEST"), "");
    ASSERT_EQ(plat_unsetenv("VELK_WIN32_TEST"), 0);
    EXPECT_EQ(plat_getenv("VELK_WIN32_TEST"), nullptr);
    EXPECT_EQ(plat_unsetenv("VELK_WIN32_TEST"), 0);
    // The child finds its output file through a variable set here.
    words argv = {child_program(), "seen"};
    EXPECT_EQ(round_trip(argv[0], argv), argv);
}

// What a thread of this process does once the child has started: gives
// this process Ctrl+C the way the console does.
DWORD WINAPI interrupt_once_started(void* mark_file) {
    const fs::path& mark = *static_cast<const fs::path*>(mark_file);
    for (int i = 0; i < 2000 && !fs::exists(mark); ++i) Sleep(5);
    plat_interrupt_child(GetCurrentProcess());
    return 0;
}

// Interrupts this process while a child sleeps; run in a process of its own,
// since the recorded interrupt stays for the rest of the process. Prints what
// went wrong; the exit status says whether anything did.
int check_interrupt_while_a_child_runs() {
    std::string problems;
    {
        ScratchDir scratch;
        fs::path mark = scratch.path() / "running";
        if (plat_interrupt_setup() != 1) problems += "handler not installed\n";
        EnvGuard output("VELK_CHILD_OUTPUT", mark.string());
        EnvGuard sleep("VELK_CHILD_SLEEP", "30000");
        HANDLE sender = CreateThread(nullptr, 0, interrupt_once_started, &mark, 0, nullptr);

        auto start = std::chrono::steady_clock::now();
        std::string program = child_program();
        char* argv[] = {program.data(), nullptr};
        plat_run_result result;
        plat_run(program.c_str(), argv, &result);
        auto elapsed = std::chrono::steady_clock::now() - start;
        WaitForSingleObject(sender, INFINITE);
        CloseHandle(sender);

        if (result.started != 1) problems += "child not started\n";
        if (!fs::exists(mark)) problems += "child never ran\n";
        if (result.interrupted != 1) problems += "not marked interrupted\n";
        if (plat_interrupt_pending() != 1) problems += "interrupt not recorded\n";
        // plat_run returns only once the child has ended.
        if (elapsed > std::chrono::seconds(10)) problems += "waited for the child to finish\n";
    }
    std::fputs(problems.c_str(), stderr);
    return problems.empty() ? 0 : 1;
}

TEST(PlatWin32Run, AnInterruptOfThisProcessEndsTheChild) {
    EXPECT_EXIT(std::exit(check_interrupt_while_a_child_runs()), testing::ExitedWithCode(0), "");
}

}  // namespace

#endif  // _WIN32
