// The pre-linker's object list.
#include <cstdio>

#include "platform/platform.h"
#include "tools/standin/standin_cxx.h"

namespace {

bool is_object(const std::string& word) {
    for (const char* extension : {".obj", ".o"}) {
        std::string end = extension;
        if (word.size() > end.size() &&
            word.compare(word.size() - end.size(), end.size(), end) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool standin_write_object_list(const standin_run& run, const std::string& output) {
    if (output.empty()) return true;
    std::string list;
    if (const char* given = plat_getenv("VELK_STANDIN_OLF")) {
        for (const char* c = given; *c != '\0'; ++c) list += *c == ',' ? '\n' : *c;
    } else {
        for (const std::string& word : run.words) {
            if (!word.empty() && word[0] != '-' && is_object(word)) list += word + "\n";
        }
    }
    if (standin_write_file(output, list)) return true;
    std::fprintf(stderr, "hovsk: cannot write %s\n", output.c_str());
    return false;
}
