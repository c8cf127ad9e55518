// Expansion of command-file options. Each pass replaces the options it finds
// by the arguments of their files; command files named inside those are left
// for the next pass, so the number of passes bounds the nesting.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "startup/argfile_settings.h"
#include "startup/argfile_vector.h"

namespace {

constexpr const char* STDIN_NAME = "-";
constexpr const char* STDIN_PROMPT = "Enter command line options:          \n";

// Command files one expansion may open in all. The pass limit bounds how deep
// command files nest, not how wide: a file that names itself twice doubles
// the work with every pass, some 16 million files before the 25th.
constexpr int MAX_FILES_OPENED = 1000;

// What one pass reads: the current vector and the option text of this
// expansion. A vector built by an earlier pass is owned, and its strings are
// moved on instead of copied, since it is released after the pass anyway.
struct pass_source {
    int count;
    char** items;
    bool owned;
    const std::string* option;  // empty: expansion is off
};

// Appends the element to the new vector, unless a filter has emptied it.
void pass_on(const pass_source& source, argv_builder* out, int index) {
    char*& element = source.items[index];
    if (element == nullptr) return;
    if (source.owned) {
        argv_builder_take(out, element);
        element = nullptr;
    } else {
        argv_builder_copy(out, element);
    }
}

// Appends the arguments of the named command file; false when it cannot be
// opened.
bool read_command_file(argv_builder* out, const char* name) {
    bool from_stdin = std::strcmp(name, STDIN_NAME) == 0;
    std::FILE* stream = stdin;
    if (from_stdin) {
        std::fputs(STDIN_PROMPT, stdout);
        std::fflush(stdout);
    } else {
        stream = plat_open_stream(name, "r");
        if (stream == nullptr) {
            argfile_report(ARGFILE_ERR_OPEN, name);
            return false;
        }
    }
    while (const char* argument = argfile_next_arg(stream)) argv_builder_copy(out, argument);
    // A read error ends the arguments like the end of the file would; it must
    // not pass for one.
    bool failed = std::ferror(stream) != 0;
    if (!from_stdin) failed = std::fclose(stream) != 0 || failed;
    if (failed) argfile_report(ARGFILE_ERR_READ, name);
    return true;
}

// Whether the element is a command-file option; if so *name is its file name
// (null when none follows, after kind 4 is reported) and *index moves past a
// separate file-name element.
bool is_command_file_option(const pass_source& source, int* index, const char** name) {
    const char* element = source.items[*index];
    const std::string& option = *source.option;
    if (option.empty() || element == nullptr ||
        std::strncmp(element, option.c_str(), option.size()) != 0) {
        return false;
    }
    *name = element + option.size();
    if (**name != '\0') return true;
    if (*index + 1 >= source.count || source.items[*index + 1] == nullptr) {
        argfile_report(ARGFILE_ERR_NO_FILE, nullptr);
        *name = nullptr;
        return true;
    }
    *name = source.items[++*index];
    return true;
}

// One pass: 1 when it opened a command file, 0 when not, -1 when the new
// vector could not be started. *files_left counts down the files the
// expansion may still open; once none are left, kind 6 is reported, it
// becomes -1, and the remaining command-file options stay unexpanded.
int run_pass(const pass_source& source, int* new_count, char*** new_items, int* files_left) {
    argv_builder out;
    if (!argv_builder_init(&out, 2 * static_cast<std::size_t>(source.count))) return -1;
    argfile_filter filter = argfile_current_filter();
    int opened = 0;
    for (int i = 0; i < source.count; ++i) {
        int handled = filter != nullptr ? filter(&source.items[i], &source.items[i + 1]) : 0;
        if (handled != 0) {
            pass_on(source, &out, i);
            if (handled != 1 && ++i < source.count) pass_on(source, &out, i);
            continue;
        }
        const char* name = nullptr;
        int option_at = i;
        if (!is_command_file_option(source, &i, &name)) {
            pass_on(source, &out, i);
        } else if (name != nullptr && *files_left <= 0) {
            if (*files_left == 0) argfile_report(ARGFILE_ERR_NESTING, nullptr);
            *files_left = -1;
            for (; option_at <= i; ++option_at) pass_on(source, &out, option_at);
        } else if (name != nullptr) {
            --*files_left;
            if (read_command_file(&out, name)) opened = 1;
        }
    }
    argv_builder_finish(&out, new_count, new_items);
    return opened;
}

}  // namespace

int argfile_expand(int* argc, char*** argv) {
    // Taken once, so that the option in force stays the same for every pass.
    const char* current_option = argfile_current_option();
    const std::string option = current_option != nullptr ? current_option : "";
    pass_source source{*argc, *argv, false, &option};
    int files_left = MAX_FILES_OPENED;
    for (int pass = 1;; ++pass) {
        if (pass > ARGFILE_MAX_PASSES) {
            argfile_report(ARGFILE_ERR_NESTING, nullptr);
            break;
        }
        int new_count = 0;
        char** new_items = nullptr;
        int opened = run_pass(source, &new_count, &new_items, &files_left);
        if (opened < 0) break;
        if (source.owned) argfile_free_argv(source.count, source.items);
        source = pass_source{new_count, new_items, true, &option};
        if (opened == 0 || files_left < 0) break;
    }
    *argc = source.count;
    *argv = source.items;
    return 1;
}
