// Scratch directory, input splitting and failure reports for the fuzz
// targets. libFuzzer runs on POSIX hosts only, so the scratch directory is
// made with mkdtemp; everything else goes through the platform layer.
#include "fuzz/fuzz_support.h"

#include <sanitizer/common_interface_defs.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "support/path.h"

namespace {

std::string scratch;
std::string original_dir;

void remove_scratch() {
    remove_tree(scratch.c_str());
}

}  // namespace

const std::string& fuzz_scratch_dir() {
    if (!scratch.empty()) return scratch;
    const char* base = plat_getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/velk-fuzz-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        fuzz_fail("cannot make the scratch directory %s", name.data());
    char current[4096];
    if (plat_current_dir(current, sizeof current) != 0) fuzz_fail("no current directory");
    original_dir = current;
    scratch = name.data();
    std::atexit(remove_scratch);
    return scratch;
}

fuzz_in_scratch::fuzz_in_scratch() {
    if (plat_change_dir(fuzz_scratch_dir().c_str()) != 0)
        fuzz_fail("cannot enter %s", scratch.c_str());
}

fuzz_in_scratch::~fuzz_in_scratch() {
    if (plat_change_dir(original_dir.c_str()) != 0)
        fuzz_fail("cannot go back to %s", original_dir.c_str());
}

std::vector<std::string> fuzz_split(const uint8_t* data, std::size_t size, char separator,
                                    std::size_t max_fields) {
    std::vector<std::string> fields;
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    // A field at a time rather than a byte at a time: this runs for every
    // input, under the fuzzer's instrumentation.
    while (fields.size() + 1 < max_fields) {
        const void* found = std::memchr(text, separator, static_cast<std::size_t>(end - text));
        if (found == nullptr) break;
        const char* at = static_cast<const char*>(found);
        fields.emplace_back(text, at);
        text = at + 1;
    }
    fields.emplace_back(text, end);
    return fields;
}

void fuzz_write_file(const char* name, const std::string& content) {
    std::FILE* stream = plat_open_stream(name, "wb");
    if (stream == nullptr) fuzz_fail("cannot write %s", name);
    bool written = std::fwrite(content.data(), 1, content.size(), stream) == content.size();
    if (std::fclose(stream) != 0 || !written) fuzz_fail("cannot write %s", name);
}

void fuzz_fail(const char* format, ...) {
    char message[1024] = "fuzz invariant broken: ";
    std::size_t used = std::strlen(message);
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message + used, sizeof message - used, format, arguments);
    va_end(arguments);
    // Through the sanitizers' report stream: the fuzz script closes standard
    // error to silence the engine's messages, and the sanitizers keep theirs.
    __sanitizer_report_error_summary(message);
    std::abort();
}
