// Helpers shared by the fuzz targets: a private scratch directory to work in,
// splitting an input into fields, writing small files, and failing loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Creates a private scratch directory (under TMPDIR, else /tmp) on the first
// call and returns its name. It is removed when the process ends normally.
const std::string& fuzz_scratch_dir();

// Makes the scratch directory the current one while an input runs, so that
// the files a target writes and the relative names the code under test
// looks at land there, and goes back afterwards: the fuzzer itself reads
// and writes its corpus with the names it was given. (A crash report written
// while an input runs lands in the scratch directory unless the fuzzer is
// given an absolute -artifact_prefix, as scripts/fuzz.sh does.)
struct fuzz_in_scratch {
    fuzz_in_scratch();
    ~fuzz_in_scratch();
    fuzz_in_scratch(const fuzz_in_scratch&) = delete;
    fuzz_in_scratch& operator=(const fuzz_in_scratch&) = delete;
};

// The input cut at every separator byte into at most max_fields fields (the
// last one keeps the rest, separators included).
std::vector<std::string> fuzz_split(const uint8_t* data, std::size_t size, char separator,
                                    std::size_t max_fields);

// Writes the bytes to the named file, replacing it; aborts when it cannot,
// since every later check would then test the wrong thing.
void fuzz_write_file(const char* name, const std::string& content);

// Reports a broken invariant and aborts, so that the fuzzer keeps the input.
[[noreturn]] void fuzz_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define FUZZ_CHECK(condition, ...)                \
    do {                                          \
        if (!(condition)) fuzz_fail(__VA_ARGS__); \
    } while (0)
