// Names for temporary files and directories: a stamp of the run's start time
// and a letter counter that moves on with every name tried; and temporary
// files taken by creating them under such a name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "support/path.h"

namespace {

constexpr std::size_t STEM_LIMIT = 8;
constexpr std::size_t BASE_DIGITS = 7;
constexpr std::size_t LETTER_POSITIONS = 4;
// Number of counter states before the counter repeats itself.
constexpr long COUNTER_PERIOD = 26L + 26L * 26 + 26L * 26 * 26 + 26L * 26 * 26 * 26;

// The base digits followed by the counter letters.
char stamp[BASE_DIGITS + LETTER_POSITIONS + 1];
bool stamp_started = false;

// The names returned so far. The visible part of the stamp can repeat (the
// prefix may hide counter letters, hexadecimal digits look like letters, the
// counter wraps), so uniqueness within the run is checked against these.
// A build asks for a few names per source and tool, so they are kept in a
// hash table (open addressing, at most half full): a list searched from the
// front made a build of thousands of sources quadratic.
struct issued_names {
    char** slots;
    std::size_t capacity;  // a power of two, or 0
    std::size_t count;
} issued = {nullptr, 0, 0};

std::size_t name_hash(const char* name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (; *name != '\0'; ++name) hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
    return hash;
}

// The slot holding the name, or the empty slot where it would go.
char** slot_of(char** slots, std::size_t capacity, const char* name) {
    std::size_t i = name_hash(name) & (capacity - 1);
    while (slots[i] != nullptr && std::strcmp(slots[i], name) != 0) i = (i + 1) & (capacity - 1);
    return &slots[i];
}

bool was_issued(const char* name) {
    return issued.count > 0 && *slot_of(issued.slots, issued.capacity, name) != nullptr;
}

bool grow_issued() {
    std::size_t capacity = issued.capacity == 0 ? 64 : issued.capacity * 2;
    auto slots = static_cast<char**>(std::calloc(capacity, sizeof(char*)));
    if (slots == nullptr) return false;
    for (std::size_t i = 0; i < issued.capacity; ++i) {
        if (issued.slots[i] != nullptr) *slot_of(slots, capacity, issued.slots[i]) = issued.slots[i];
    }
    std::free(issued.slots);
    issued.slots = slots;
    issued.capacity = capacity;
    return true;
}

// Records a name that was_issued has just not found.
bool record_issued(const char* name) {
    if (2 * (issued.count + 1) > issued.capacity && !grow_issued()) return false;
    char* copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    if (copy == nullptr) return false;
    std::strcpy(copy, name);
    *slot_of(issued.slots, issued.capacity, name) = copy;
    ++issued.count;
    return true;
}

void start_stamp() {
    long seconds = 0;
    int milliseconds = 0;
    plat_clock(&seconds, &milliseconds);
    std::snprintf(stamp, sizeof stamp, "%07lx", temp_name_clock_base(seconds, milliseconds));
    stamp_started = true;
}

// Little-endian odometer over the letters after the base: a, b ... z, aa,
// ba ... za, ab ...; after four z it starts again at aaaa.
void advance_counter() {
    char* letters = stamp + BASE_DIGITS;
    for (std::size_t i = 0; i < LETTER_POSITIONS; ++i) {
        if (letters[i] == '\0') {
            letters[i] = 'a';
            return;
        }
        if (letters[i] < 'z') {
            ++letters[i];
            return;
        }
        letters[i] = 'a';
    }
}

// Writes prefix and stamp, cut to the stem limit at the front of the stamp,
// then the suffix with its NUL.
void write_file_name(char* dest, const char* prefix, std::size_t prefix_length,
                     const char* suffix) {
    std::size_t stamp_length = std::strlen(stamp);
    std::size_t kept = stamp_length;
    if (prefix_length + stamp_length > STEM_LIMIT) kept = STEM_LIMIT - prefix_length;
    std::memcpy(dest, prefix, prefix_length);
    std::memcpy(dest + prefix_length, stamp + stamp_length - kept, kept);
    std::strcpy(dest + prefix_length + kept, suffix);
}

}  // namespace

unsigned long temp_name_clock_base(long seconds, int milliseconds) {
    // The arithmetic of a 32-bit signed long: wraps, and the division
    // truncates toward zero also for a wrapped, negative value.
    uint32_t sum = static_cast<uint32_t>(seconds) * 1000u + static_cast<uint32_t>(milliseconds);
    int32_t ticks = static_cast<int32_t>(sum) / 50;
    return static_cast<uint32_t>(ticks) & 0x0FFFFFFFu;
}

char* temp_name(const char* directory, const char* prefix, const char* suffix) {
    if (directory == nullptr) directory = "";
    std::size_t prefix_length = std::strlen(prefix);
    if (prefix_length >= STEM_LIMIT) return nullptr;
    if (!stamp_started) start_stamp();

    std::size_t dir_length = std::strlen(directory);
    std::size_t separator = path_needs_separator(directory, dir_length) ? 1 : 0;
    char* name = static_cast<char*>(
        std::malloc(dir_length + separator + STEM_LIMIT + std::strlen(suffix) + 1));
    if (name == nullptr) return nullptr;
    std::memcpy(name, directory, dir_length);
    if (separator) name[dir_length] = plat_dir_separator();
    char* file_name = name + dir_length + separator;

    for (long tried = 0; tried < COUNTER_PERIOD; ++tried) {
        advance_counter();
        write_file_name(file_name, prefix, prefix_length, suffix);
        // A link, even a dangling one, counts as taken: whoever writes the
        // file must not be led through a name someone else planted.
        if (was_issued(name) || plat_entry_status(name) != PLAT_MISSING) continue;
        if (!record_issued(name)) break;
        return name;
    }
    std::free(name);
    return nullptr;
}

temp_create_result temp_create(const char* directory, const char* prefix, const char* suffix,
                               FILE** stream, char** name) {
    return temp_create_in(nullptr, directory, prefix, suffix, stream, name);
}

temp_create_result temp_create_in(const char* base, const char* directory, const char* prefix,
                                  const char* suffix, FILE** stream, char** name) {
    for (;;) {
        *name = temp_name(directory, prefix, suffix);
        if (*name == nullptr) return TEMP_NO_NAME;
        char* reached = base != nullptr ? path_join(base, *name) : nullptr;
        if (base != nullptr && reached == nullptr) {
            std::free(*name);
            *name = nullptr;
            return TEMP_NO_NAME;
        }
        const char* file = reached != nullptr ? reached : *name;
        int taken = 0;
        bool created = false;
        if (stream != nullptr) {
            *stream = plat_create_stream(file, &taken);
            created = *stream != nullptr;
        } else {
            int reserved = plat_reserve_name(file);
            created = reserved == 0;
            taken = reserved == 1;
        }
        std::free(reached);
        if (created) return TEMP_CREATED;
        if (!taken) return TEMP_FAILED;
        std::free(*name);
    }
}

char* temp_name_reserved(const char* directory, const char* prefix, const char* suffix) {
    char* name = nullptr;
    temp_create(directory, prefix, suffix, nullptr, &name);
    return name;
}
