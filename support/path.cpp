// Path and directory utilities on names in the Windows form: root prefixes
// and separators, joining and absolute names, the program's directory,
// directory listing, removal of files and trees, and temporary names.
#include "support/path.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

// ---- root prefixes and separators ---------------------------------------------------

namespace {

// Length of the root prefix: 2 for a drive ("X:..."); for a server path (two
// backslashes) everything before the next backslash, or 2 when none follows;
// else 0. Slashes never mark a server.
std::size_t path_root_length(const char* path) {
    if (path[0] != '\0' && path[1] == ':') return 2;
    if (path[0] == '\\' && path[1] == '\\') {
        const char* next = std::strchr(path + 2, '\\');
        return next != nullptr ? static_cast<std::size_t>(next - path) : 2;
    }
    return 0;
}

// Copies the path (with its NUL) into dest, turning backslashes after the
// root prefix into slashes; returns the length and stores the prefix length.
std::size_t path_copy_split(char* dest, const char* path, std::size_t* root_end) {
    std::size_t root = path_root_length(path);
    std::size_t length = std::strlen(path);
    std::memcpy(dest, path, length + 1);
    for (char* backslash = std::strchr(dest + root, '\\'); backslash != nullptr;
         backslash = std::strchr(backslash + 1, '\\')) {
        *backslash = '/';
    }
    *root_end = root;
    return length;
}

}  // namespace

char* path_split_root(const char* path, int* root_end) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    if (copy == nullptr) return nullptr;
    std::size_t root = 0;
    path_copy_split(copy, path, &root);
    *root_end = static_cast<int>(root);
    return copy;
}

void path_to_separator(char* text) {
    const char separator = plat_dir_separator();
    for (; *text != '\0'; ++text) {
        if (*text == '/' || *text == '\\') *text = separator;
    }
}

bool path_needs_separator(const char* dir, std::size_t length) {
    return length > 0 && std::strchr("\\/:", dir[length - 1]) == nullptr;
}

// ---- joining a name to a base directory ---------------------------------------------
// The "." and ".." components of the name are normalised. The result is built
// in one buffer: the root prefix, then the tail, which holds slashes while it
// is built and ends with a slash (or is empty) before each component is taken;
// at the end the tail's slashes become the platform's separator. Nothing is
// ever longer than the base, one added slash and the name together, so the
// buffer never grows.

namespace {

struct joined_path {
    char* text;
    std::size_t length;
    std::size_t tail_start;  // end of the root prefix
};

void append(joined_path* path, const char* text, std::size_t count) {
    std::memcpy(path->text + path->length, text, count);
    path->length += count;
}

bool component_is(const char* component, std::size_t length, const char* text) {
    return length == std::strlen(text) && std::memcmp(component, text, length) == 0;
}

// Start of the tail's last component: the text after the last slash that is
// followed by further text, or the whole tail when no slash is. The tail ends
// with a slash, which belongs to that component.
std::size_t last_component_start(const joined_path* path) {
    for (std::size_t i = path->length - 1; i > path->tail_start; --i) {
        if (path->text[i - 1] == '/') return i;
    }
    return path->tail_start;
}

// Takes the last component away for a "../" of the name; keeps the "../"
// when there is nothing it could take away.
void apply_parent(joined_path* path) {
    static const char parent[] = "../";
    for (;;) {
        if (path->length == path->tail_start) break;
        std::size_t start = last_component_start(path);
        const char* component = path->text + start;
        std::size_t length = path->length - start;
        bool is_root = start == path->tail_start && component_is(component, length, "/");
        if (is_root || component_is(component, length, parent)) break;
        path->length = start;
        // An empty or "." component is no step of its own: the parent step
        // goes on to the component before it.
        if (!component_is(component, length, "./") && !component_is(component, length, "/")) {
            return;
        }
    }
    append(path, parent, 3);
}

bool is_slash(char c) {
    return c == '/' || c == '\\';
}

// Appends the components of the rest of the name, then its final name as it
// stands. The name is read where it lies: a backslash separates components
// as a slash does, and each component taken goes in with a slash.
void append_rest(joined_path* path, const char* rest) {
    for (;;) {
        std::size_t length = 0;
        while (rest[length] != '\0' && !is_slash(rest[length])) ++length;
        if (rest[length] == '\0') {
            append(path, rest, length);
            return;
        }
        if (component_is(rest, length, "..")) {
            apply_parent(path);
        } else if (!component_is(rest, length, ".")) {
            append(path, rest, length);
            append(path, "/", 1);
        }
        rest += length + 1;
    }
}

}  // namespace

char* path_join(const char* base, const char* name) {
    std::size_t base_length = std::strlen(base);
    std::size_t name_length = std::strlen(name);
    char* text = static_cast<char*>(std::malloc(base_length + name_length + 2));
    if (text == nullptr) return nullptr;
    std::size_t name_root = path_root_length(name);
    const char* rest = name + name_root;

    joined_path path = {text, 0, 0};
    if (name_root > 0) {
        append(&path, name, name_root);
        path.tail_start = name_root;
    } else {
        path.length = path_copy_split(text, base, &path.tail_start);
        if (is_slash(rest[0])) path.length = path.tail_start;
    }
    if (path.length > path.tail_start && text[path.length - 1] != '/') append(&path, "/", 1);

    append_rest(&path, rest);
    text[path.length] = '\0';
    // The tail's separators are all slashes by now.
    if (plat_dir_separator() != '/') path_to_separator(text + path.tail_start);
    return text;
}

// ---- the run's state: absolute names and the program's directory ---------------------
// Absolute names are taken against the current directory of the run's first
// request; the program's directory is found from its invocation name.

namespace {

// Taken once and kept, so that names made absolute early and late in the run
// agree even when the process changes its current directory in between;
// path_reset forgets it.
char* first_current_dir = nullptr;

char* query_current_dir() {
    for (std::size_t size = 128; size <= 2048; size *= 2) {
        char* buffer = static_cast<char*>(std::malloc(size));
        if (buffer == nullptr) return nullptr;
        if (plat_current_dir(buffer, size) == 0) return buffer;
        std::free(buffer);
    }
    return nullptr;
}

}  // namespace

char* full_path(const char* name) {
    if (first_current_dir == nullptr) first_current_dir = query_current_dir();
    if (first_current_dir == nullptr) return nullptr;
    return path_join(first_current_dir, name);
}

namespace {

// The result of the last call with a name; the empty text (the current
// directory) until then, and after a failure.
char empty_result[1] = "";
char* kept_result = empty_result;

void keep_result(char* result) {
    if (kept_result != empty_result) std::free(kept_result);
    kept_result = result != nullptr ? result : empty_result;
}

char* copy_text(const char* text, std::size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The name cut after its last backslash, slash or colon; null when it has
// none of them (or when memory fails: *has_directory tells which).
char* directory_part(const char* name, bool* has_directory) {
    std::size_t cut = 0;
    for (std::size_t i = 0; name[i] != '\0'; ++i) {
        if (std::strchr("\\/:", name[i]) != nullptr) cut = i + 1;
    }
    *has_directory = cut > 0;
    return cut > 0 ? copy_text(name, cut) : nullptr;
}

// A new text: the first dir_length characters of dir, a separator when
// needed, the file and the suffix. *dir_part receives the length of the
// directory with its separator.
char* candidate_in(const char* dir, std::size_t dir_length, const char* file, const char* suffix,
                   std::size_t* dir_part) {
    std::size_t separator = path_needs_separator(dir, dir_length) ? 1 : 0;
    std::size_t file_length = std::strlen(file);
    std::size_t suffix_length = std::strlen(suffix);
    char* candidate =
        static_cast<char*>(std::malloc(dir_length + separator + file_length + suffix_length + 1));
    if (candidate == nullptr) return nullptr;
    std::memcpy(candidate, dir, dir_length);
    if (separator) candidate[dir_length] = plat_dir_separator();
    *dir_part = dir_length + separator;
    std::memcpy(candidate + *dir_part, file, file_length);
    std::memcpy(candidate + *dir_part + file_length, suffix, suffix_length + 1);
    return candidate;
}

// Whether the program is in the directory (the first dir_length characters
// of dir). Sets *result to the directory with its separator when it is;
// leaves it null when memory fails.
bool found_in(const char* dir, std::size_t dir_length, const char* program, const char* suffix,
              char** result) {
    std::size_t dir_part = 0;
    char* candidate = candidate_in(dir, dir_length, program, suffix, &dir_part);
    if (candidate == nullptr) return true;
    if (plat_file_status(candidate) == PLAT_MISSING) {
        std::free(candidate);
        return false;
    }
    candidate[dir_part] = '\0';
    *result = candidate;
    return true;
}

// The directory where the program is found: the current one (the empty
// text) first, then the elements of PATH in order; the empty text when it is
// nowhere. Null when memory fails.
char* search_program(const char* program) {
    // The system's program search adds the executable suffix only to a name
    // that has no extension of its own.
    const char* suffix = std::strchr(program, '.') != nullptr ? "" : plat_exe_suffix();
    char* result = nullptr;
    if (found_in("", 0, program, suffix, &result)) return result;
    const char* element = plat_getenv("PATH");
    if (element == nullptr) element = "";
    const char separator = plat_path_list_separator();
    for (;;) {
        const char* end = std::strchr(element, separator);
        std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - element) : std::strlen(element);
        if (found_in(element, length, program, suffix, &result)) return result;
        if (end == nullptr) return copy_text("", 0);
        element = end + 1;
    }
}

}  // namespace

char* program_dir(const char* name, const char* fallback, const char* relative) {
    const char* program = name != nullptr && name[0] != '\0' ? name : fallback;
    if (program != nullptr && program[0] != '\0') {
        bool has_directory = false;
        char* result = directory_part(program, &has_directory);
        if (!has_directory) result = search_program(program);
        if (result != nullptr) path_to_separator(result);
        keep_result(result);
        if (result == nullptr) return nullptr;
    }
    return relative != nullptr ? path_join(kept_result, relative) : kept_result;
}

void path_reset() {
    std::free(first_current_dir);
    first_current_dir = nullptr;
    keep_result(nullptr);
}

// ---- directory listing ----------------------------------------------------------------
// One directory at a time, entry by entry, as full paths, over the platform's
// find-first/find-next search.

struct dir_walker {
    plat_listing* listing;   // null when no listing is open
    const char* first_name;  // found when the listing opened, not yet returned
    bool at_end;
    int options;
    char path[DIR_WALKER_PATH_SIZE];  // directory part, then the current entry
    std::size_t dir_length;           // length of the directory part
};

dir_walker* dir_walker_new(int options) {
    dir_walker* walker = static_cast<dir_walker*>(std::calloc(1, sizeof(dir_walker)));
    if (walker != nullptr) walker->options = options;
    return walker;
}

int dir_walker_open(dir_walker* walker, const char* directory) {
    dir_walker_close(walker);
    std::size_t length = std::strlen(directory);
    if (length == 0 || length + 1 >= DIR_WALKER_PATH_SIZE) return -1;
    if (std::strcmp(directory, ".") != 0 && plat_file_status(directory) != PLAT_DIRECTORY) {
        return -1;
    }
    std::memcpy(walker->path, directory, length);
    // The platform's separator goes between the directory and its entries,
    // unless the directory ends in one already.
    const char separator = plat_dir_separator();
    char last = directory[length - 1];
    if (last != '\\' && last != ':' && last != separator) walker->path[length++] = separator;
    walker->dir_length = length;

    // The pattern needs three characters more than the buffer holds for the
    // directory part, so it is built on its own.
    char pattern[DIR_WALKER_PATH_SIZE + 4];
    std::memcpy(pattern, walker->path, length);
    std::strcpy(pattern + length, "*.*");
    walker->listing = plat_listing_open(pattern, &walker->first_name);
    walker->at_end = walker->listing == nullptr;
    return walker->listing != nullptr ? 0 : -1;
}

namespace {

bool is_dot_entry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

const char* dir_walker_next(dir_walker* walker) {
    while (!walker->at_end) {
        const char* name = walker->first_name;
        walker->first_name = nullptr;
        if (name == nullptr) name = plat_listing_next(walker->listing);
        if (name == nullptr) {
            walker->at_end = true;
            break;
        }
        if (is_dot_entry(name) && !(walker->options & DIR_WALKER_DOT_ENTRIES)) continue;
        std::size_t length = std::strlen(name);
        if (walker->dir_length + length >= DIR_WALKER_PATH_SIZE) continue;
        std::memcpy(walker->path + walker->dir_length, name, length + 1);
        return walker->path;
    }
    return nullptr;
}

void dir_walker_close(dir_walker* walker) {
    plat_listing_close(walker->listing);
    walker->listing = nullptr;
    walker->first_name = nullptr;
    walker->at_end = true;
}

void dir_walker_free(dir_walker* walker) {
    if (walker == nullptr) return;
    dir_walker_close(walker);
    std::free(walker);
}

// ---- removal ------------------------------------------------------------------------------

int remove_file(const char* name) {
    // Only a read-only file refuses deletion, and only on some systems:
    // clearing the attribute first would cost two more file-system calls
    // for every temporary file of a build. A file that is gone is gone
    // either way; one that stays has been made writable as before.
    if (plat_delete_file(name) == 0) return 0;
    // Where the attribute cannot be cleared the deletion itself tells.
    plat_make_writable(name);
    return plat_delete_file(name);
}

// A directory tree is deleted without recursion: directories are listed in the
// order they are found (a queue); a directory with subdirectories waits on a
// stack until the queue is empty, so that it goes after everything beneath it.

namespace {

struct dir_queue_node {
    dir_queue_node* next;
    char* path;  // owned, except the top directory's
};

dir_queue_node* node_new(const char* path) {
    dir_queue_node* node = static_cast<dir_queue_node*>(std::malloc(sizeof(dir_queue_node)));
    char* copy = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    if (node == nullptr || copy == nullptr) {
        std::free(node);
        std::free(copy);
        return nullptr;
    }
    std::strcpy(copy, path);
    *node = dir_queue_node{nullptr, copy};
    return node;
}

void node_free(dir_queue_node* node) {
    std::free(node->path);
    std::free(node);
}

// Shared by all calls of the run.
dir_walker* walker = nullptr;

// Deletes the files of the directory and appends its subdirectories to the
// queue (after *tail). Returns whether it found subdirectories; notes every
// failure in *failed.
bool clear_directory(const char* directory, dir_queue_node** tail, bool* failed) {
    bool has_subdirs = false;
    if (dir_walker_open(walker, directory) != 0) {
        *failed = true;
        return false;
    }
    for (const char* entry; (entry = dir_walker_next(walker)) != nullptr;) {
        // The entry itself, not what a link points to: a link is deleted like
        // a file and the tree it leads to is left alone.
        plat_file_kind kind = plat_entry_status(entry);
        if (kind == PLAT_MISSING) continue;
        if (kind != PLAT_DIRECTORY) {
            if (plat_delete_file(entry) != 0) *failed = true;
            continue;
        }
        has_subdirs = true;
        dir_queue_node* node = node_new(entry);
        if (node == nullptr) {
            *failed = true;
            continue;
        }
        (*tail)->next = node;
        *tail = node;
    }
    dir_walker_close(walker);
    return has_subdirs;
}

void remove_directory(dir_queue_node* node, const dir_queue_node* top, bool* failed) {
    if (plat_remove_dir(node->path) != 0) *failed = true;
    if (node != top) node_free(node);
}

}  // namespace

int remove_tree_prepare() {
    if (walker == nullptr) walker = dir_walker_new(0);
    return walker != nullptr ? 0 : -1;
}

int remove_tree(const char* directory) {
    if (remove_tree_prepare() != 0) return -1;
    // The top directory's node lives here and borrows the caller's name: a
    // directory of files alone goes without taking memory.
    dir_queue_node top = {nullptr, const_cast<char*>(directory)};
    dir_queue_node* head = &top;

    bool failed = false;
    dir_queue_node* tail = head;
    dir_queue_node* waiting = nullptr;
    while (head != nullptr) {
        dir_queue_node* node = head;
        bool has_subdirs = clear_directory(node->path, &tail, &failed);
        head = node->next;
        if (has_subdirs) {
            node->next = waiting;
            waiting = node;
        } else {
            remove_directory(node, &top, &failed);
        }
    }
    while (waiting != nullptr) {
        dir_queue_node* node = waiting;
        waiting = node->next;
        remove_directory(node, &top, &failed);
    }
    return failed ? -1 : 0;
}

// ---- temporary names ---------------------------------------------------------------------
// A stamp of the run's start time and a letter counter that moves on with
// every name tried; and temporary files taken by creating them under such a
// name. Unlike the state above, what this keeps lasts the whole process: no
// name is ever given twice by one process.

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
struct issued_slot {
    char* name;        // null: the slot is empty
    std::size_t hash;  // file_hash of the name
};
struct issued_names {
    issued_slot* slots;
    std::size_t capacity;  // a power of two, or 0
    std::size_t count;
} issued = {nullptr, 0, 0};

// FNV-1a of the name's file part, where the names differ: the directory,
// the same for most names and often long, costs the hash nothing.
std::size_t file_hash(const char* file) {
    uint32_t hash = 2166136261u;
    for (; *file != '\0'; ++file) hash = (hash ^ static_cast<unsigned char>(*file)) * 16777619u;
    return hash;
}

// The slot holding the name, or the empty slot where it would go.
issued_slot* slot_of(issued_slot* slots, std::size_t capacity, const char* name, std::size_t hash) {
    std::size_t i = hash & (capacity - 1);
    while (slots[i].name != nullptr &&
           (slots[i].hash != hash || std::strcmp(slots[i].name, name) != 0)) {
        i = (i + 1) & (capacity - 1);
    }
    return &slots[i];
}

bool grow_issued() {
    std::size_t capacity = issued.capacity == 0 ? 64 : issued.capacity * 2;
    auto slots = static_cast<issued_slot*>(std::calloc(capacity, sizeof(issued_slot)));
    if (slots == nullptr) return false;
    for (std::size_t i = 0; i < issued.capacity; ++i) {
        const issued_slot& kept = issued.slots[i];
        if (kept.name != nullptr) *slot_of(slots, capacity, kept.name, kept.hash) = kept;
    }
    std::free(issued.slots);
    issued.slots = slots;
    issued.capacity = capacity;
    return true;
}

// Room for one more name, so that the slot a look-up finds empty can take
// it; false when memory fails.
bool issued_has_room() {
    return 2 * (issued.count + 1) <= issued.capacity || grow_issued();
}

// Records the name in the empty slot its look-up found.
bool record_issued(issued_slot* slot, const char* name, std::size_t hash) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    if (copy == nullptr) return false;
    std::strcpy(copy, name);
    *slot = {copy, hash};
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

namespace {

// The next name of temp_name's pattern that no earlier call of the run
// returned; with look_first also one for which no file or directory exists.
// Where the name is taken by creating its file exclusively, that creation
// already proves it new, and a name found taken there leads to the next.
char* next_temp_name(const char* directory, const char* prefix, const char* suffix,
                     bool look_first) {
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
        if (!issued_has_room()) break;
        const std::size_t hash = file_hash(file_name);
        issued_slot* slot = slot_of(issued.slots, issued.capacity, name, hash);
        // A link, even a dangling one, counts as taken: whoever writes the
        // file must not be led through a name someone else planted.
        if (slot->name != nullptr || (look_first && plat_entry_status(name) != PLAT_MISSING)) {
            continue;
        }
        if (!record_issued(slot, name, hash)) break;
        return name;
    }
    std::free(name);
    return nullptr;
}

// How a temporary file is created exclusively: 0 created, 1 refused because
// the name is taken, -1 any other failure (errno tells).
typedef int (*exclusive_creation)(const char* file, void* opened);

int create_stream(const char* file, void* opened) {
    int taken = 0;
    auto* stream = static_cast<FILE**>(opened);
    *stream = plat_create_stream(file, &taken);
    return *stream != nullptr ? 0 : taken ? 1 : -1;
}

int create_descriptor(const char* file, void* opened) {
    int taken = 0;
    auto* descriptor = static_cast<int*>(opened);
    *descriptor = plat_create_file(file, &taken);
    return *descriptor >= 0 ? 0 : taken ? 1 : -1;
}

int create_empty(const char* file, void*) {
    return plat_reserve_name(file);
}

temp_create_result create_fresh(const char* base, const char* directory, const char* prefix,
                                const char* suffix, exclusive_creation create, void* opened,
                                char** name) {
    for (;;) {
        *name = next_temp_name(directory, prefix, suffix, false);
        if (*name == nullptr) return TEMP_NO_NAME;
        char* reached = base != nullptr ? path_join(base, *name) : nullptr;
        if (base != nullptr && reached == nullptr) {
            std::free(*name);
            *name = nullptr;
            return TEMP_NO_NAME;
        }
        int made = create(reached != nullptr ? reached : *name, opened);
        int failure = errno;
        std::free(reached);
        if (made == 0) return TEMP_CREATED;
        if (made < 0 && failure == ENOMEM) {
            // The stream's record could not be had: memory failed.
            std::free(*name);
            *name = nullptr;
            return TEMP_NO_NAME;
        }
        if (made < 0) return TEMP_FAILED;
        std::free(*name);
    }
}

}  // namespace

char* temp_name(const char* directory, const char* prefix, const char* suffix) {
    return next_temp_name(directory, prefix, suffix, true);
}

char* temp_name_shown(const char* directory, const char* prefix, const char* suffix) {
    return next_temp_name(directory, prefix, suffix, false);
}

temp_create_result temp_create(const char* directory, const char* prefix, const char* suffix,
                               FILE** stream, char** name) {
    return temp_create_in(nullptr, directory, prefix, suffix, stream, name);
}

temp_create_result temp_create_in(const char* base, const char* directory, const char* prefix,
                                  const char* suffix, FILE** stream, char** name) {
    if (stream == nullptr)
        return create_fresh(base, directory, prefix, suffix, create_empty, nullptr, name);
    return create_fresh(base, directory, prefix, suffix, create_stream, stream, name);
}

temp_create_result temp_create_file_in(const char* base, const char* directory, const char* prefix,
                                       const char* suffix, int* descriptor, char** name) {
    return create_fresh(base, directory, prefix, suffix, create_descriptor, descriptor, name);
}

char* temp_name_reserved(const char* directory, const char* prefix, const char* suffix) {
    char* name = nullptr;
    temp_create(directory, prefix, suffix, nullptr, &name);
    return name;
}
