// Absolute names against the current directory of the run's first request.
#include <cstdlib>

#include "platform/platform.h"
#include "support/path.h"

// Taken once and kept, so that names made absolute early and late in the run
// agree even when the process changes its current directory in between.
static char* first_current_dir = nullptr;

static char* query_current_dir() {
    for (std::size_t size = 128; size <= 2048; size *= 2) {
        char* buffer = static_cast<char*>(std::malloc(size));
        if (buffer == nullptr) return nullptr;
        if (plat_current_dir(buffer, size) == 0) return buffer;
        std::free(buffer);
    }
    return nullptr;
}

char* full_path(const char* name) {
    if (first_current_dir == nullptr) first_current_dir = query_current_dir();
    if (first_current_dir == nullptr) return nullptr;
    return path_join(first_current_dir, name);
}
