// The control program with its allocations counted and one of them made to
// fail, for the out-of-memory tests (tests/e2e/out_of_memory_test.cpp).
//
// Every allocation of the program's own code is counted: operator new (the
// standard containers) is replaced here, and malloc, calloc, realloc and
// fopen of the program's libraries reach the wrappers below (the link wraps
// them).
//   VELK_PROBE_FAIL=N      the Nth allocation fails
//   VELK_PROBE_FAIL=N+     the Nth and every later one fail
//   VELK_PROBE_COUNT=file  the number of allocations made is written into
//                          the file when the program ends normally
// A program that ends with a tool it has not waited for (still running, or
// ended and never collected) says so on its error stream: such a tool may
// look for its command file after the clean-up has deleted it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <sys/wait.h>

extern "C" {
std::FILE* __real_fopen(const char* name, const char* mode);
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
}

namespace {

long allocations = 0;
long fail_at = -1;
bool fail_after = false;

// Read at the first allocation, before main: the environment is there.
void read_settings() {
    static bool read = false;
    if (read) return;
    read = true;
    const char* setting = std::getenv("VELK_PROBE_FAIL");
    if (setting == nullptr) return;
    char* end = nullptr;
    fail_at = std::strtol(setting, &end, 10);
    fail_after = end != nullptr && *end == '+';
}

bool this_one_fails() {
    read_settings();
    ++allocations;
    return fail_at > 0 && (allocations == fail_at || (fail_after && allocations > fail_at));
}

struct count_report {
    ~count_report() {
        const char* file = std::getenv("VELK_PROBE_COUNT");
        if (file == nullptr) return;
        if (std::FILE* out = std::fopen(file, "w")) {
            std::fprintf(out, "%ld\n", allocations);
            std::fclose(out);
        }
    }
} report_at_exit;

struct child_check {
    ~child_check() {
        int status = 0;
        if (waitpid(-1, &status, WNOHANG) >= 0) {
            std::fputs("velk_alloc_probe: a tool was not waited for\n", stderr);
        }
    }
} check_at_exit;

void* counted_new(std::size_t size) {
    for (;;) {
        void* block = this_one_fails() ? nullptr : __real_malloc(size != 0 ? size : 1);
        if (block != nullptr) return block;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

extern "C" {
// A stream takes memory for its record: its opening fails as an allocation.
std::FILE* __wrap_fopen(const char* name, const char* mode) {
    if (!this_one_fails()) return __real_fopen(name, mode);
    errno = ENOMEM;
    return nullptr;
}
void* __wrap_malloc(std::size_t size) {
    return this_one_fails() ? nullptr : __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
    return this_one_fails() ? nullptr : __real_calloc(count, size);
}
void* __wrap_realloc(void* block, std::size_t size) {
    return this_one_fails() ? nullptr : __real_realloc(block, size);
}
}

void* operator new(std::size_t size) {
    return counted_new(size);
}
void* operator new[](std::size_t size) {
    return counted_new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
