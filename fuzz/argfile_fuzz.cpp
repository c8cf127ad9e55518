// Fuzz target for the command-file reader: an argument vector and the
// contents of two command files, "a" and "b", which may name each other (or
// themselves) and so nest.
//
// Input: three parts separated by form feeds. The first is a mode byte
// followed by the argument words after the program name, separated by
// blanks; the second and third are the files "a" and "b". The mode byte picks
// the option text (bits 0-1: "-f", "@", none, "-file") and the filter (bits
// 2-3: none, the M16C target's, or one that answers 1 for elements starting
// with '+' and 2 for elements starting with '=').
//
// Besides not crashing: the new vector is complete and ends with a null
// pointer, holds copies, equals the old one when there was nothing to
// expand, only the documented error kinds are reported, and every argument
// read back through argfile_quote and the reader comes out unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
// Where the round trip writes its quoted arguments; deleted afterwards, so
// that no input can name it as a command file of its own.
constexpr const char* QUOTED_FILE = "quoted.txt";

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

// Whether any element could be taken for a command-file option.
bool names_command_file(const std::vector<char*>& vector, const char* option) {
    if (option == nullptr) return false;
    for (const char* element : vector) {
        if (element != nullptr && std::strncmp(element, option, std::strlen(option)) == 0) {
            return true;
        }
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

// Writes the quoted form of every argument that can come back unchanged
// into one file and reads them back.
void check_quoting(int argc, char** argv) {
    std::vector<const char*> expected;
    std::string file;
    for (int i = 0; i < argc && i < ROUND_TRIP_COUNT; ++i) {
        std::size_t length = std::strlen(argv[i]);
        if (length == 0 || length > ROUND_TRIP_LIMIT || std::strpbrk(argv[i], "\r\n") != nullptr) {
            continue;
        }
        char* quoted = argfile_quote(argv[i]);
        FUZZ_CHECK(quoted != nullptr, "argfile_quote failed");
        file += quoted;
        file += i % 2 == 0 ? "\n" : " \t";
        std::free(quoted);
        expected.push_back(argv[i]);
    }
    fuzz_write_file(QUOTED_FILE, file);
    std::FILE* stream = plat_open_stream(QUOTED_FILE, "r");
    FUZZ_CHECK(stream != nullptr, "cannot read back the quoted arguments");
    reports.clear();
    for (const char* argument : expected) {
        const char* read = argfile_next_arg(stream);
        FUZZ_CHECK(read != nullptr && std::strcmp(read, argument) == 0,
                   "quoted argument \"%s\" read back as \"%s\"", argument, read ? read : "(none)");
    }
    FUZZ_CHECK(argfile_next_arg(stream) == nullptr, "quoted arguments read back with extra ones");
    FUZZ_CHECK(reports.empty(), "reading quoted arguments back reported kind %d",
               reports.empty() ? 0 : reports[0].kind);
    std::fclose(stream);
    plat_delete_file(QUOTED_FILE);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // "-" reads standard input: make that an empty file instead of the
    // terminal or whatever the fuzzer was started with.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) fuzz_fail("cannot reopen stdin");
    argfile_set_reporter("fuzz", record_report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> parts = fuzz_split(data, size, '\f', 3);
    parts.resize(3);
    const std::string& header = parts[0];
    unsigned mode = header.empty() ? 0 : static_cast<unsigned char>(header[0]);
    const char* option = option_texts[mode & 3];
    argfile_filter filter = filters[(mode >> 2) & 3];
    argfile_set_option(option);
    argfile_set_filter(filter);
    fuzz_in_scratch in_scratch;
    fuzz_write_file("a", parts[1]);
    fuzz_write_file("b", parts[2]);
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
    if (!names_command_file(before, option)) {
        FUZZ_CHECK(argc == static_cast<int>(words.size()), "nothing to expand, yet %d elements",
                   argc);
        for (int i = 0; i < argc; ++i) {
            FUZZ_CHECK(argv[i] != words[i].data() && std::strcmp(argv[i], words[i].c_str()) == 0,
                       "element %d not copied as is", i);
        }
    }

    check_quoting(argc, argv);
    argfile_free_argv(argc, argv);
    return 0;
}
