// Derived names, directory joins and trimmed environment values.
#include "engine/names.h"

#include <cstring>
#include <forward_list>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace {

int is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// The texts env_value has handed out. A text stays valid for the whole run,
// so a value that changes gets a new entry; an unchanged one is reused.
std::forward_list<std::string> env_texts;

}  // namespace

const char* env_value(const char* variable) {
    const char* value = plat_getenv(variable);
    if (value == nullptr) return nullptr;
    const char* first = value;
    while (is_blank_or_tab(*first)) ++first;
    const char* last = first + std::strlen(first);
    while (last > first && is_blank_or_tab(last[-1])) --last;
    if (last == first) return nullptr;
    // Asked for once or twice per tool run: a value seen before is found
    // without building a copy of it first.
    const std::string_view trimmed(first, static_cast<size_t>(last - first));
    for (const std::string& text : env_texts) {
        if (text == trimmed) return text.c_str();
    }
    env_texts.emplace_front(trimmed);
    return env_texts.front().c_str();
}

dstring* derive_name(const char* name, const char* extension, int drop_directory) {
    const char* rest = name;
    if (drop_directory) {
        for (const char* p = name; *p != '\0'; ++p) {
            if (*p == '\\' || *p == '/' || *p == ':') rest = p + 1;
        }
    }
    dstring* derived = dstring_new(rest);
    // The last dot of what is left: with the directory kept, a dot in a
    // directory name counts when the file name itself has none.
    const char* dot = std::strrchr(rest, '.');
    if (dot != nullptr) dstring_set_length(derived, static_cast<int>(dot - rest));
    if (extension != nullptr) dstring_add(derived, extension);
    return derived;
}

dstring* join_dir(const char* directory, const char* name) {
    dstring* joined = dstring_new(directory);
    dstring_add_char(joined, plat_dir_separator());
    dstring_add(joined, name);
    return joined;
}
