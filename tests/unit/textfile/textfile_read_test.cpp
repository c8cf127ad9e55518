// Reading lines: whole lines of any length, and the exact end of the file.
#include <optional>
#include <vector>

#include "tests/unit/textfile/textfile_test_util.h"

namespace {

// Every result of file_read_line up to and including the first null (at most
// a few more calls than the content has lines, so a fault cannot loop).
std::vector<std::string> read_all_lines(const scratch_file& file, size_t limit) {
    owned_name name(file.name());
    FILE* stream = file_open(name.ds, "r");
    std::vector<std::string> lines;
    dstring* first = nullptr;
    while (lines.size() < limit) {
        dstring* line = file_read_line(stream);
        if (line == nullptr) break;
        if (first == nullptr) first = line;
        EXPECT_EQ(line, first) << "every line comes in the shared buffer";
        lines.emplace_back(line->start, static_cast<size_t>(dstring_length(line)));
    }
    EXPECT_EQ(file_read_line(stream), nullptr) << "null stays null";
    file_close(stream);
    return lines;
}

struct read_case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;  // what comes before the null
};

TEST(TextfileRead, LinesUpToTheEndOfTheFile) {
    const std::string long_line(600, 'x');
    const std::string chunk_line(255, 'y');
    const read_case cases[] = {
        {"empty file", "", {""}},
        {"two lines with final newline", "a\nb\n", {"a", "b", ""}},
        {"two lines without final newline", "a\nb", {"a", "b"}},
        {"only a newline", "\n", {"", ""}},
        {"empty line inside", "a\n\nb", {"a", "", "b"}},
        {"600 characters", long_line + "\nz\n", {long_line, "z", ""}},
        {"600 characters at the end", long_line, {long_line}},
        {"255 characters, newline in the next chunk", chunk_line + "\nz", {chunk_line, "z"}},
        {"256 characters", chunk_line + "y\n", {chunk_line + "y", ""}},
        {"NUL byte inside", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const read_case& c : cases) {
        scratch_file file;
        file.write(c.content);
        EXPECT_EQ(read_all_lines(file, c.lines.size() + 3), c.lines) << c.name;
    }
}

TEST(TextfileRead, StreamAtEndGivesNullAtOnce) {
    scratch_file file;
    file.write("a\n");
    owned_name name(file.name());
    FILE* stream = file_open(name.ds, "r");
    std::fgetc(stream);
    std::fgetc(stream);
    std::fgetc(stream);  // meets the end
    EXPECT_EQ(file_read_line(stream), nullptr);
    file_close(stream);
}

}  // namespace
