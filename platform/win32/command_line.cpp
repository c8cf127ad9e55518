// Building a child's command line by the C runtime's splitting rules.
#include "platform/win32/command_line.h"

#include <cstring>

namespace {

bool needs_quotes(const char* word) {
    return word[0] == '\0' || std::strpbrk(word, " \t\"") != nullptr;
}

// The program name: the runtime takes everything up to the next double
// quote as it is, so only the quotes around it are needed.
void append_program(std::string* line, const char* program) {
    bool quote = std::strchr(program, '"') == nullptr && needs_quotes(program);
    if (quote) *line += '"';
    *line += program;
    if (quote) *line += '"';
}

// A run of backslashes stands for itself unless a double quote follows it;
// then every backslash is written twice, and the quote (when it belongs to
// the word) is escaped by one more.
void append_argument(std::string* line, const char* word) {
    if (!needs_quotes(word)) {
        *line += word;
        return;
    }
    *line += '"';
    for (const char* p = word;; ++p) {
        std::size_t backslashes = 0;
        while (*p == '\\') {
            ++backslashes;
            ++p;
        }
        if (*p == '\0') {
            line->append(backslashes * 2, '\\');
            break;
        }
        if (*p == '"') {
            line->append(backslashes * 2 + 1, '\\');
        } else {
            line->append(backslashes, '\\');
        }
        *line += *p;
    }
    *line += '"';
}

}  // namespace

std::string plat_command_line(char* const argv[]) {
    std::string line;
    if (argv[0] == nullptr) return line;
    append_program(&line, argv[0]);
    for (char* const* word = argv + 1; *word != nullptr; ++word) {
        line += ' ';
        append_argument(&line, *word);
    }
    return line;
}
