// The vector of an expansion pass. It grows geometrically, so that a command
// file of a million arguments costs a million appends, not a million copies of
// an ever longer array.
#include "startup/argfile_vector.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "startup/argfile_settings.h"

namespace {

bool resize(argv_builder* builder, std::size_t capacity) {
    if (capacity > SIZE_MAX / sizeof(char*)) return false;
    void* items = std::realloc(builder->items, capacity * sizeof(char*));
    if (items == nullptr) return false;
    builder->items = static_cast<char**>(items);
    builder->capacity = capacity;
    return true;
}

}  // namespace

bool argv_builder_init(argv_builder* builder, std::size_t capacity) {
    *builder = argv_builder{nullptr, 0, 0};
    // Never empty, so that there is always a slot the terminator can take.
    if (resize(builder, capacity > 0 ? capacity : 1)) return true;
    argfile_report(ARGFILE_ERR_MEMORY, nullptr);
    return false;
}

void argv_builder_take(argv_builder* builder, char* text) {
    // The count is handed back as an int, with the terminator after it.
    bool room = builder->count < static_cast<std::size_t>(INT_MAX - 1) &&
                (builder->count < builder->capacity || resize(builder, builder->capacity * 2));
    if (!room) {
        argfile_report(ARGFILE_ERR_MEMORY, nullptr);
        std::free(text);
        return;
    }
    builder->items[builder->count++] = text;
}

void argv_builder_copy(argv_builder* builder, const char* text) {
    std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) {
        argfile_report(ARGFILE_ERR_MEMORY, nullptr);
        return;
    }
    std::memcpy(copy, text, size);
    argv_builder_take(builder, copy);
}

void argv_builder_finish(argv_builder* builder, int* argc, char*** argv) {
    // The terminator takes one more entry only when no room is left; failing
    // that, the last argument gives way to it (the array is never empty).
    if (builder->count == builder->capacity && !resize(builder, builder->capacity + 1)) {
        argfile_report(ARGFILE_ERR_MEMORY, nullptr);
        std::free(builder->items[--builder->count]);
    }
    builder->items[builder->count] = nullptr;
    *argc = static_cast<int>(builder->count);
    *argv = builder->items;
}

void argfile_free_argv(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) std::free(argv[i]);
    std::free(argv);
}
