// Reading the stand-ins' log back (the format is written by
// tools/standin/log.cpp).
#include "tests/e2e/harness.h"

namespace {

// Gives 0 to 15, for instance 11 for both B and b, or -1 for a character that is no hex digit; the
// caller must test for -1 before it combines two digits.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value with its escapes undone; false when an escape is malformed.
bool unescape(const std::string& value, std::string* text) {
    // On a false return the text holds whatever was decoded before the bad escape, so callers must
    // not use it.
    text->clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            *text += value[i];
            continue;
        }
        // Steps to the character after the backslash. A backslash that ends the value is
        // malformed, and this has to be known before value[i] is read.
        if (++i == value.size()) return false;
        switch (value[i]) {
            case '\\':
                *text += '\\';
                break;
            case 'n':
                *text += '\n';
                break;
            case 'r':
                *text += '\r';
                break;
            case 't':
                *text += '\t';
                break;
            case 'x': {
                // Two digits must follow the x. In \x41 the x is at index 1 and 3 is below the
                // size 4, giving 4 * 16 + 1 = 65; \x4 has size 3 and is refused.
                if (i + 2 >= value.size()) return false;
                int high = hex_value(value[i + 1]);
                int low = hex_value(value[i + 2]);
                if (high < 0 || low < 0) return false;
                *text += static_cast<char>(high * 16 + low);
                // Leaves i on the second digit; the loop's own step moves past it.
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// Files one tagged line into the record; false for an unknown tag.
bool take_line(e2e_record* record, const std::string& tag, const std::string& value) {
    // The arg and word lines append, so their order in the log is the order of the arguments. For
    // the other tags a repeated line replaces the earlier value.
    if (tag == "tool")
        record->tool = value;
    else if (tag == "program")
        record->program = value;
    else if (tag == "cwd")
        record->cwd = value;
    else if (tag == "arg")
        record->args.push_back(value);
    else if (tag == "word")
        record->words.push_back(value);
    else if (tag == "cmdfile") {
        record->has_cmdfile = true;
        record->cmdfile = value;
    } else if (tag == "cmdtext")
        record->cmdtext = value;
    else
        return false;
    return true;
}

}  // namespace

std::vector<e2e_record> e2e_parse_log(const std::string& text) {
    std::vector<e2e_record> records;
    bool in_record = false;
    std::size_t start = 0;
    int line_number = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        ++line_number;
        if (end == std::string::npos) {
            ADD_FAILURE() << "stand-in log: line " << line_number << " does not end";
            return records;
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!in_record) {
            if (line != "record") {
                ADD_FAILURE() << "stand-in log: line " << line_number << " is no record start";
                return records;
            }
            // The empty braces matter: they set has_cmdfile to false, which stays so unless a
            // cmdfile line follows.
            records.push_back(e2e_record{});
            in_record = true;
            continue;
        }
        if (line == "end") {
            in_record = false;
            continue;
        }
        // Only the first blank separates, so "arg a b.c" gives the tag arg and the value "a b.c".
        // An empty value still needs the blank after its tag.
        std::size_t blank = line.find(' ');
        std::string value;
        // The order of the tests matters: without a blank there is no value to cut out, and
        // take_line may only see a value that unescape accepted.
        if (blank == std::string::npos || !unescape(line.substr(blank + 1), &value) ||
            !take_line(&records.back(), line.substr(0, blank), value)) {
            ADD_FAILURE() << "stand-in log: line " << line_number << " is malformed: " << line;
            return records;
        }
    }
    if (in_record) ADD_FAILURE() << "stand-in log: the last record does not end";
    return records;
}
