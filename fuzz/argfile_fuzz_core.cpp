// Fuzzing the command-file and response-file expansion: an argument vector
// and the contents of two files, "a" and "b", which may name each other (or
// themselves) and so nest, given to the expansion from memory or on disk
// (argfile_fuzz_core.h).
//
// Input: three parts separated by form feeds. The first is a mode byte
// followed by the argument words after the program name, separated by
// blanks; the second and third are the files "a" and "b". The mode byte picks
// the option text (bits 0-1: "-f", "@", none, "-file"), the filter (bits
// 2-3: none, the M16C target's, or one that answers 1 for elements starting
// with '+' and 2 for elements starting with '='), and whether response files
// ("@a") are expanded (bit 6).
//
// Besides not crashing: the new vector is complete and ends with a null
// pointer, holds copies, equals the old one when there was nothing to
// expand, only the documented error kinds are reported, and every argument
// read back through argfile_quote and the command-file reader, and through
// backslashes and the response-file reader, comes out unchanged.
#include "fuzz/argfile_fuzz_core.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "startup/argfile.h"
#include "target/m16c.h"

namespace {

// Room for every argument the reader's quoting can bring back unchanged.
constexpr std::size_t ROUND_TRIP_LIMIT = ARGFILE_MAX_ARG - 96;
// The round trip takes the first arguments only: an input that nests files
// may expand to a million of them, and checking those adds nothing.
constexpr int ROUND_TRIP_COUNT = 1024;

constexpr unsigned MODE_RESPONSE_FILES = 0x40;

argfile_fuzz_files file_place = ARGFILE_FUZZ_IN_MEMORY;

// ---- the files "a" and "b" of the current input, when they are in memory

std::string file_a;
std::string file_b;

const std::string* memory_file(const char* name) {
    if (std::strcmp(name, "a") == 0) return &file_a;
    if (std::strcmp(name, "b") == 0) return &file_b;
    return nullptr;
}

// A stream over the bytes of the text, which must outlive it.
std::FILE* memory_stream(const std::string& text) {
    std::FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    FUZZ_CHECK(stream != nullptr, "fmemopen failed");
    return stream;
}

std::FILE* open_in_memory(const char* name, const char*) {
    const std::string* content = memory_file(name);
    return content != nullptr ? memory_stream(*content) : nullptr;
}

plat_file_kind status_in_memory(const char* name) {
    return memory_file(name) != nullptr ? PLAT_REGULAR : PLAT_MISSING;
}

// Files an input may open in memory: far fewer than a build may. Reading the
// same files over and over under the fuzzer's instrumentation is what an
// input costs, so an input whose files name each other stays cheap; the
// limit on files is met all the same, the limit on nesting (a pass per file
// at the least) only on disk.
constexpr int MEMORY_MOST_OPENED = 8;

const argfile_file_table memory_files = {open_in_memory, status_in_memory, MEMORY_MOST_OPENED};

struct report {
    int kind;
    bool named;
};
std::vector<report> reports;

// Records the error and lets the reader go on, which it does for every kind:
// it skips the file, the option or the allocation at fault.
void record_report(int kind, const char* file_name) {
    reports.push_back({kind, file_name != nullptr});
}

int prefix_filter(char** element, char**) {
    if (*element == nullptr) return 0;
    if ((*element)[0] == '+') return 1;
    if ((*element)[0] == '=') return 2;
    return 0;
}

const char* const option_texts[] = {"-f", "@", nullptr, "-file"};
const argfile_filter filters[] = {nullptr, m16c_argfile_filter, prefix_filter, nullptr};

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t blank = text.find(' ', start);
        if (blank == std::string::npos) blank = text.size();
        if (blank > start) words.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    return words;
}

// Whether any element could be taken for a command-file option or, after
// the program name, for a response file.
bool names_a_file(const std::vector<char*>& vector, const char* option, bool response_files) {
    for (std::size_t i = 0; i < vector.size(); ++i) {
        const char* element = vector[i];
        if (element == nullptr) continue;
        if (option != nullptr && std::strncmp(element, option, std::strlen(option)) == 0) {
            return true;
        }
        if (response_files && i > 0 && element[0] == '@') return true;
    }
    return false;
}

void check_reports() {
    int nesting_reports = 0;
    for (const report& r : reports) {
        if (r.kind == ARGFILE_ERR_NESTING) ++nesting_reports;
        FUZZ_CHECK(r.kind >= ARGFILE_ERR_OPEN && r.kind <= ARGFILE_ERR_TOO_LONG, "error kind %d",
                   r.kind);
        bool with_name = r.kind == ARGFILE_ERR_OPEN || r.kind == ARGFILE_ERR_READ;
        FUZZ_CHECK(r.named == with_name, "error kind %d %s a file name", r.kind,
                   r.named ? "with" : "without");
    }
    // Either limit on nesting ends the expansion: it is reported once.
    FUZZ_CHECK(nesting_reports <= 1, "nesting reported %d times", nesting_reports);
}

// The argument with a backslash before every character the response-file
// reader gives a meaning to; "''" for an empty one.
std::string response_quoted(const char* argument) {
    if (*argument == '\0') return "''";
    std::string quoted;
    for (const char* p = argument; *p != '\0';) {
        std::size_t plain = std::strcspn(p, " \t\n\v\f\r'\"\\");
        quoted.append(p, plain);
        p += plain;
        if (*p == '\0') break;
        quoted += '\\';
        quoted += *p++;
    }
    return quoted;
}

// Reads the text back with the reader and compares each argument.
void read_back(const std::string& text, const char* (*next_arg)(std::FILE* stream),
               const std::vector<const char*>& expected, const char* form) {
    std::FILE* stream = memory_stream(text);
    reports.clear();
    for (const char* argument : expected) {
        const char* read = next_arg(stream);
        FUZZ_CHECK(read != nullptr && std::strcmp(read, argument) == 0,
                   "%s argument \"%s\" read back as \"%s\"", form, argument,
                   read ? read : "(none)");
    }
    FUZZ_CHECK(next_arg(stream) == nullptr, "%s arguments read back with extra ones", form);
    FUZZ_CHECK(reports.empty(), "reading %s arguments back reported kind %d", form,
               reports.empty() ? 0 : reports[0].kind);
    std::fclose(stream);
}

// The quoted form of every argument that can come back unchanged, for the
// command-file reader and for the response-file reader, each read back.
void check_quoting(int argc, char** argv) {
    std::vector<const char*> expected;
    std::vector<const char*> expected_response;
    std::string file;
    std::string response_file;
    // Files that name each other repeat their arguments: each is tried once.
    std::unordered_set<std::string_view> tried;
    for (int i = 0; i < argc && i < ROUND_TRIP_COUNT; ++i) {
        if (!tried.insert(argv[i]).second) continue;
        const char* separator = expected_response.size() % 2 == 0 ? "\n" : " \t";
        std::size_t length = std::strlen(argv[i]);
        if (length <= static_cast<std::size_t>(ARGFILE_MAX_ARG)) {
            response_file += response_quoted(argv[i]) + separator;
            expected_response.push_back(argv[i]);
        }
        if (length == 0 || length > ROUND_TRIP_LIMIT || std::strpbrk(argv[i], "\r\n") != nullptr) {
            continue;
        }
        char* quoted = argfile_quote(argv[i]);
        FUZZ_CHECK(quoted != nullptr, "argfile_quote failed");
        file += quoted;
        file += separator;
        std::free(quoted);
        expected.push_back(argv[i]);
    }
    read_back(file, argfile_next_arg, expected, "quoted");
    read_back(response_file, argfile_next_response_arg, expected_response, "escaped");
}

}  // namespace

void argfile_fuzz_setup(argfile_fuzz_files files) {
    file_place = files;
    // "-" reads standard input: make that an empty file instead of the
    // terminal or whatever the fuzzer was started with.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) fuzz_fail("cannot reopen stdin");
    argfile_set_reporter("fuzz", record_report);
    if (files == ARGFILE_FUZZ_IN_MEMORY) argfile_set_file_table(&memory_files);
}

int argfile_fuzz_one(const uint8_t* data, std::size_t size) {
    std::vector<std::string> parts = fuzz_split(data, size, '\f', 3);
    parts.resize(3);
    const std::string& header = parts[0];
    unsigned mode = header.empty() ? 0 : static_cast<unsigned char>(header[0]);
    const char* option = option_texts[mode & 3];
    argfile_filter filter = filters[(mode >> 2) & 3];
    bool response_files = (mode & MODE_RESPONSE_FILES) != 0;
    argfile_set_option(option);
    argfile_set_filter(filter);
    argfile_set_response_files(response_files ? 1 : 0);
    // On disk the files are written into a scratch directory that is the
    // current one while the input runs.
    std::optional<fuzz_in_scratch> in_scratch;
    if (file_place == ARGFILE_FUZZ_ON_DISK) {
        in_scratch.emplace();
        fuzz_write_file("a", parts[1]);
        fuzz_write_file("b", parts[2]);
    } else {
        file_a = parts[1];
        file_b = parts[2];
    }
    std::clearerr(stdin);

    std::vector<std::string> words = split_words(header.empty() ? header : header.substr(1));
    words.insert(words.begin(), "velk");
    std::vector<char*> vector;
    for (std::string& word : words) vector.push_back(word.data());
    vector.push_back(nullptr);
    const std::vector<char*> before = vector;

    reports.clear();
    int argc = static_cast<int>(words.size());
    char** argv = vector.data();
    FUZZ_CHECK(argfile_expand(&argc, &argv) == 1, "argfile_expand did not return 1");
    check_reports();

    FUZZ_CHECK(argv != vector.data(), "the caller's vector was handed back");
    FUZZ_CHECK(argc >= 0 && argv[argc] == nullptr, "the new vector is not ended by a null pointer");
    for (int i = 0; i < argc; ++i) FUZZ_CHECK(argv[i] != nullptr, "element %d is missing", i);
    FUZZ_CHECK(vector == before, "the caller's vector was changed");
    if (!names_a_file(before, option, response_files)) {
        FUZZ_CHECK(argc == static_cast<int>(words.size()), "nothing to expand, yet %d elements",
                   argc);
        for (int i = 0; i < argc; ++i) {
            FUZZ_CHECK(argv[i] == words[i].data() && std::strcmp(argv[i], words[i].c_str()) == 0,
                       "element %d not handed on as is", i);
        }
    }

    check_quoting(argc, argv);
    argfile_free_argv(argc, argv);
    return 0;
}
