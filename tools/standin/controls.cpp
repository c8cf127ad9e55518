// The behaviour controls: "tool[:text][=number]" entries, separated by
// commas, in an environment variable.
#include <cstdlib>

#include "platform/platform.h"
#include "tools/standin/standin.h"

namespace {

struct control_entry {
    std::string tool;
    std::string text;  // empty: any run of the tool
    int number;
};

// An entry without "=" gets the number 1, while "=" with no digits after it gives 0, as atoi does.
control_entry parse_entry(const std::string& entry) {
    control_entry parsed = {entry, "", 1};
    std::size_t equals = parsed.tool.find('=');
    if (equals != std::string::npos) {
        parsed.number = std::atoi(parsed.tool.c_str() + equals + 1);
        parsed.tool.erase(equals);
    }
    // The number is cut off first, so the colon is sought only before the "=": "fenk:a.cpp=3"
    // becomes tool "fenk", text "a.cpp" and number 3.
    std::size_t colon = parsed.tool.find(':');
    if (colon != std::string::npos) {
        parsed.text = parsed.tool.substr(colon + 1);
        parsed.tool.erase(colon);
    }
    return parsed;
}

std::string without_directory(const std::string& word) {
    std::size_t cut = word.find_last_of("\\/:");
    return cut == std::string::npos ? word : word.substr(cut + 1);
}

bool applies(const control_entry& entry, const standin_run& run) {
    if (entry.tool != "*" && entry.tool != run.tool) return false;
    if (entry.text.empty()) return true;
    for (const std::string& word : run.words) {
        // The text may match anywhere in a word's file part, but a directory name cannot match it.
        if (without_directory(word).find(entry.text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

bool standin_control(const char* variable, const standin_run& run, int* number) {
    const char* value = plat_getenv(variable);
    if (value == nullptr) return false;
    std::string list = value;
    std::size_t start = 0;
    // A comma at the very end still yields one empty entry, which the test for an empty tool name
    // passes over.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        control_entry entry = parse_entry(list.substr(start, comma - start));
        // The first entry that applies wins, so in "fenk:a=2,fenk=5" the narrower one must stand
        // first. When none applies, number keeps the caller's value.
        if (!entry.tool.empty() && applies(entry, run)) {
            *number = entry.number;
            return true;
        }
        start = comma + 1;
    }
    return false;
}
