// File names: derived, temporary and anchored names, the exclusive creation
// of the engine's own files, and the registry of files deleted at exit.
//
// A temporary name is taken by creating its file, exclusively, the moment the
// name is made (temp_take). Builds started together in one directory
// (make -j) take the same clock stamp and so make the same names; the
// exclusive creation gives each name to one of them only, and the others go
// on to the generator's next name. The tool that writes the file then
// overwrites it. The engine's own files under such names (command files,
// the header copy) are created the same way, so that a file or link planted
// under a predictable name is never followed or overwritten.
#include "engine/names.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/engine.h"
#include "engine/messages.h"
#include "platform/platform.h"
#include "support/path.h"

// ---- names as text and in lists ------------------------------------------------

void list_add_copies(strlist* list, const strlist* names) {
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        strlist_add(list, dstring_copy(static_cast<const dstring*>(strlist_get(names, i))));
    }
}

const char* env_value(const char* variable) {
    const char* value = plat_getenv(variable);
    if (value == nullptr) return nullptr;
    const char* first = value;
    while (is_blank(*first)) ++first;
    const char* last = first + std::strlen(first);
    while (last > first && is_blank(last[-1])) --last;
    if (last == first) return nullptr;
    // Asked for once or twice per tool run: a value seen before is found
    // without building a copy of it first.
    const std::string_view trimmed(first, static_cast<size_t>(last - first));
    for (const std::string& text : eng.names.env_texts) {
        if (text == trimmed) return text.c_str();
    }
    eng.names.env_texts.emplace_front(trimmed);
    return eng.names.env_texts.front().c_str();
}

// ---- derived names -------------------------------------------------------------

dstring* derive_name(const char* name, const char* extension, int drop_directory) {
    const char* rest = name;
    if (drop_directory) {
        for (const char* p = name; *p != '\0'; ++p) {
            if (*p == '\\' || *p == '/' || *p == ':') rest = p + 1;
        }
    }
    // The last dot of what is left: with the directory kept, a dot in a
    // directory name counts when the file name itself has none.
    const char* dot = std::strrchr(rest, '.');
    const std::size_t stem =
        dot != nullptr ? static_cast<std::size_t>(dot - rest) : std::strlen(rest);
    const std::size_t added = extension != nullptr ? std::strlen(extension) : 0;
    // Sized for the whole name at once: the stem is never grown.
    dstring* derived = dstring_alloc(static_cast<int>(stem + added + 1));
    dstring_add_bytes(derived, rest, static_cast<uint32_t>(stem));
    if (extension != nullptr) dstring_add_bytes(derived, extension, static_cast<uint32_t>(added));
    return derived;
}

dstring* join_dir(const char* directory, const char* name) {
    dstring* joined = dstring_new(directory);
    dstring_add_char(joined, plat_dir_separator());
    dstring_add(joined, name);
    return joined;
}

dstring* name_from_path(char* path) {
    if (path == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    dstring* name = dstring_new(path);
    std::free(path);
    return name;
}

// ---- the working directory of the step under way -------------------------------

void workdir_select(const dstring* directory) {
    eng.names.workdir = directory;
}

const dstring* workdir_selected() {
    return eng.names.workdir;
}

char* workdir_reach(const char* name) {
    if (eng.names.workdir == nullptr) return nullptr;
    char* joined = path_join(name_text(eng.names.workdir), name);
    if (joined == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    return joined;
}

dstring* start_relative_name(const char* name) {
    if (eng.names.workdir == nullptr) return dstring_new(name);
    // full_path resolves against the directory the run started in, which
    // the run never leaves.
    return name_from_path(full_path(name));
}

namespace {

// The anchored form of the text (anchored_name), malloc'ed; null when
// memory failed.
char* anchored_text(const char* text) {
    // full_path resolves against the directory the run started in.
    char* absolute = eng.names.workdir != nullptr ? path_join(name_text(eng.names.workdir), text)
                                                  : full_path(text);
    // A current directory too deep to be determined leaves the name as it
    // is: an absolute one needs no directory, and a relative one holds for
    // the directory the run started in, which the run never leaves (the
    // instantiation directory's absolute name needs the current directory
    // too).
    if (absolute == nullptr && eng.names.workdir == nullptr) absolute = path_join("", text);
    return absolute;
}

}  // namespace

dstring* anchored_name(const dstring* name) {
    return name_from_path(anchored_text(name_text(name)));
}

// ---- the file system -----------------------------------------------------------

void current_dir_failed() {
    // The names fail for want of memory or of the current directory, which
    // a deep enough directory does not fit; a query into a buffer of the
    // largest size the names use tells which, without asking for memory.
    char directory[2048];
    if (plat_current_dir(directory, sizeof directory) != 0) msg_error(MSG_NO_CURRENT_DIR);
    msg_fatal(MSG_OUT_OF_MEMORY);
}

dstring* absolute_name(const char* name) {
    char* absolute = full_path(name);
    if (absolute == nullptr) current_dir_failed();
    return name_from_path(absolute);
}

char* current_dir() {
    char* directory = full_path("");
    if (directory == nullptr) return nullptr;
    size_t length = std::strlen(directory);
    // "/" alone is the root directory itself, not a separator to take off.
    if (length > 1 && directory[length - 1] == plat_dir_separator()) directory[length - 1] = '\0';
    return directory;
}

int is_file(const char* name) {
    return plat_file_status(name) == PLAT_REGULAR ? 1 : 0;
}

dstring* link_followed(const dstring* name) {
    char* target = plat_link_target(name_text(name));
    return target != nullptr ? name_from_path(target) : dstring_copy(name);
}

int is_dir(const char* name) {
    return plat_file_status(name) == PLAT_DIRECTORY ? 1 : 0;
}

int make_dir(const char* name) {
    return plat_make_dir(name) == 0 ? 0 : 1;
}

namespace {

// Entries listed per name asked, and at least, before a listing gives up.
constexpr std::size_t ENTRIES_PER_NAME = 32;
constexpr std::size_t ENTRIES_AT_LEAST = 256;

bool is_separator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

std::string folded(const char* text, std::size_t length) {
    std::string key(text, length);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Whether the system might find a file under a name that no listing shows
// as it is spelled.
bool spelled_otherwise(const char* file, std::size_t length) {
    if (length == 0 || file[length - 1] == '.' || file[length - 1] == ' ') return true;
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(file[i]) >= 0x80 || file[i] == '~') return true;
    }
    return false;
}

listed_directory list_directory(const std::string& directory, std::size_t limit) {
    listed_directory listed = {false, {}};
    dstring* pattern = join_dir(directory.empty() ? "." : directory.c_str(), "*.*");
    const char* entry = nullptr;
    plat_listing* listing = plat_listing_open(name_text(pattern), &entry);
    dstring_free(pattern);
    if (listing == nullptr) return listed;
    std::size_t seen = 0;
    for (; entry != nullptr && seen < limit; entry = plat_listing_next(listing), ++seen) {
        listed.names.insert(folded(entry, std::strlen(entry)));
    }
    listed.whole = entry == nullptr;
    plat_listing_close(listing);
    if (!listed.whole) listed.names.clear();
    return listed;
}

}  // namespace

name_presence presence_for(std::size_t names) {
    // Where a look-up costs the same in any directory, no listing pays.
    if (!plat_missing_name_searches()) return {0, {}};
    return {ENTRIES_AT_LEAST + ENTRIES_PER_NAME * names, {}};
}

bool presence_may_exist(name_presence& presence, const char* name) {
    if (presence.entry_limit == 0) return true;
    std::size_t length = std::strlen(name);
    std::size_t file = length;
    while (file > 0 && !is_separator(name[file - 1])) --file;
    if (spelled_otherwise(name + file, length - file)) return true;
    // The directory as the name spells it, without its separator; a name
    // in a root or after a drive letter alone is left to its look-up.
    std::string directory;
    if (file > 0) {
        if (name[file - 1] == ':' || file == 1 || is_separator(name[file - 2])) return true;
        directory.assign(name, file - 1);
    }
    auto found = presence.directories.find(directory);
    if (found == presence.directories.end()) {
        found =
            presence.directories.emplace(directory, list_directory(directory, presence.entry_limit))
                .first;
    }
    const listed_directory& listed = found->second;
    return !listed.whole || listed.names.count(folded(name + file, length - file)) != 0;
}

int has_ti_file(const char* name, name_presence* presence) {
    dstring* ti_name = source_file_name(name, eng.ext_ti);
    const char* text = name_text(ti_name);
    int found = presence == nullptr || presence_may_exist(*presence, text) ? is_file(text) : 0;
    dstring_free(ti_name);
    return found;
}

int object_has_ti_file(const char* object) {
    dstring* ti_name = derive_name(object, eng.ext_ti, 0);
    int found = is_file(name_text(ti_name));
    dstring_free(ti_name);
    return found;
}

// ---- the files of a compile into another directory -----------------------------

namespace {

bool has_directory_part(const char* name) {
    return std::strpbrk(name, "\\/:") != nullptr;
}

// The directory part of an absolute name; a root keeps its separator.
dstring* directory_of(const dstring* absolute) {
    const char* text = name_text(absolute);
    const char* cut = text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') cut = p;
    }
    auto length = static_cast<int>(cut - text);
    if (length == 0 || text[length - 1] == ':') ++length;
    dstring* directory = dstring_new(text);
    dstring_set_length(directory, length);
    return directory;
}

// The same directory however it is spelled (case, links, "..").
bool same_directory(const char* one, const char* other) {
    plat_file_id first, second;
    return plat_file_identity(one, &first) == 0 && plat_file_identity(other, &second) == 0 &&
           first.volume == second.volume && first.index == second.index;
}

}  // namespace

void object_place_settle() {
    bool stops_at_object = eng.stop_at_obj && !eng.stop_at_ic && !eng.stop_at_src;
    uint32_t sources = strlist_count(eng.cxx_files) + strlist_count(eng.ic_files) +
                       strlist_count(eng.c_files) + strlist_count(eng.asm_files);
    if (!stops_at_object || sources != 1 || eng.output_file == nullptr) return;
    // An object named without a directory lies in the current one: such a
    // compile never needs the current directory's absolute name.
    if (!has_directory_part(name_text(eng.output_file))) return;
    dstring* object = absolute_name(name_text(eng.output_file));
    dstring* directory = directory_of(object);
    // A directory that does not exist is left to the assembler, which
    // reports the object it cannot write, as without a directory.
    if (!is_dir(name_text(directory)) || same_directory(name_text(directory), ".")) {
        dstring_free(object);
        dstring_free(directory);
        return;
    }
    eng.object_elsewhere = object;
    eng.object_elsewhere_dir = directory;
}

dstring* source_file_name(const char* source, const char* extension) {
    if (eng.object_elsewhere != nullptr) {
        return derive_name(name_text(eng.object_elsewhere), extension, 0);
    }
    return derive_name(source, extension, 1);
}

// ---- temporary and work files --------------------------------------------------

namespace {

const char* const TEMP_PREFIX = "cc";

// The note of a file made but not registered yet: registering takes memory,
// and a run that runs out of it meanwhile still deletes the file.
void temp_not_registered(const char* name) {
    // A name too long for the note is cut to fit, as it always was.
    std::size_t length = std::strlen(name);
    if (length >= sizeof eng.unregistered_temp) length = sizeof eng.unregistered_temp - 1;
    std::memcpy(eng.unregistered_temp, name, length);
    eng.unregistered_temp[length] = '\0';
}

void temp_registered() {
    eng.unregistered_temp[0] = '\0';
}

// Whether the name has a file of ours to note: all but the names a dry run
// merely shows.
bool noted(const temp_request& request) {
    return !eng.dry_run || request.form != TEMP_FILE;
}

// The directory asked for, else TMPDIR; null for the current directory. A
// relative one holds for the directory the run started in, also while the
// instantiations are compiled elsewhere.
dstring* temp_directory(const temp_request& request) {
    const char* directory = request.directory != nullptr ? request.directory : env_value("TMPDIR");
    return directory != nullptr ? start_relative_name(directory) : nullptr;
}

const char* text_or_null(const dstring* text) {
    return text != nullptr ? name_text(text) : nullptr;
}

// The temporary directory of a name made without a directory asked for,
// while the steps work where the run started; null while a step works
// elsewhere, whose names are anchored to its own directory. The directory
// and its anchored form are the same for every name of the run.
const temp_dir_forms* start_temp_dir() {
    if (eng.names.workdir != nullptr) return nullptr;
    temp_dir_forms& forms = eng.names.temp_dir;
    if (forms.found) return &forms;
    const char* directory = env_value("TMPDIR");
    std::string with_separator = directory != nullptr ? directory : "";
    if (path_needs_separator(with_separator.c_str(), with_separator.size())) {
        with_separator += plat_dir_separator();
    }
    char* anchor = anchored_text(with_separator.c_str());
    if (anchor == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    forms.found = true;
    forms.directory = directory;
    forms.file_start = with_separator.size();
    forms.anchor = anchor;
    std::free(anchor);
    return &forms;
}

// The anchored form of a name made in the directory: the directory's
// anchored form followed by the name's file part, which is what anchoring
// the whole name gives, unless that part holds a separator of its own
// (an extension with one); null then.
dstring* anchored_in(const temp_dir_forms& home, const char* made) {
    const char* file = made + home.file_start;
    if (std::strpbrk(file, "\\/") != nullptr) return nullptr;
    std::size_t length = std::strlen(file);
    dstring* anchored = dstring_alloc(static_cast<int>(home.anchor.size() + length + 1));
    dstring_add_bytes(anchored, home.anchor.data(), static_cast<uint32_t>(home.anchor.size()));
    dstring_add_bytes(anchored, file, static_cast<uint32_t>(length));
    return anchored;
}

// A new name whose file the form creates exclusively, created where the
// tools of the step under way are started, in the home directory when one
// is given; the generator's text, or null when memory failed. *failed: the
// creation failed for another reason than the name being taken.
char* create_new(const temp_request& request, const temp_dir_forms* home, temp_taken& taken,
                 bool& failed) {
    dstring* directory = home == nullptr ? temp_directory(request) : nullptr;
    const char* base = text_or_null(eng.names.workdir);
    const char* in = home != nullptr ? home->directory : text_or_null(directory);
    const char* suffix = request.extension != nullptr ? request.extension : ".tmp";
    char* name = nullptr;
    temp_create_result result = TEMP_CREATED;
    if (request.form == TEMP_DESCRIPTOR) {
        result = temp_create_file_in(base, in, TEMP_PREFIX, suffix, &taken.descriptor, &name);
    } else if (request.form == TEMP_STREAM) {
        result = temp_create_in(base, in, TEMP_PREFIX, suffix, &taken.stream, &name);
    } else if (eng.dry_run) {
        name = temp_name_shown(in, TEMP_PREFIX, suffix);
    } else {
        // A name refused for another reason than being taken is the tool's
        // to report.
        temp_create_in(base, in, TEMP_PREFIX, suffix, nullptr, &name);
    }
    dstring_free(directory);
    failed = result == TEMP_FAILED;
    return name;
}

// Creates the named file afresh and opens it for writing; a relative name
// lies in the working directory of the step under way. A name taken by
// anything by now, a link included, is never opened: the result is null.
// Any other failure is reported as "cannot open file for writing" and ends
// the run.
FILE* open_new_file(const dstring* name) {
    const char* text = name_text(name);
    char* reached = workdir_reach(text);
    int taken = 0;
    FILE* stream = plat_create_stream(reached != nullptr ? reached : text, &taken);
    int failure = errno;
    std::free(reached);
    if (stream != nullptr || taken) return stream;
    // A stream refused for want of memory is the failure to get memory it is.
    if (failure == ENOMEM) engine_out_of_memory(1);
    msg_error(MSG_CANNOT_WRITE, text);
}

// Creates the given name's file exclusively, as the form asks; false when
// the name is taken.
bool create_given(const temp_request& request, temp_taken& taken) {
    if (request.form == TEMP_STREAM) {
        taken.stream = open_new_file(request.name);
        return taken.stream != nullptr;
    }
    if (eng.dry_run) return true;
    char* reached = workdir_reach(name_text(request.name));
    int made = plat_reserve_name(reached != nullptr ? reached : name_text(request.name));
    std::free(reached);
    return made != 1;
}

// A directory registered before it exists, so that no way out leaves it;
// taken back when the name turns out to be another build's.
temp_taken take_directory(const temp_request& request) {
    strlist* registry = request.registry;
    const char* suffix = request.extension != nullptr ? request.extension : "";
    for (;;) {
        dstring* directory = name_from_path(temp_name(request.directory, TEMP_PREFIX, suffix));
        strlist_add(registry, dstring_copy(directory));
        const uint32_t last = strlist_count(registry) - 1;
        if (make_dir(name_text(directory)) == 0) {
            return {directory, static_cast<dstring*>(strlist_get(registry, last))};
        }
        auto registered = static_cast<dstring*>(strlist_get(registry, last));
        strlist_remove(registry, last);
        dstring_free(registered);
        // Another build started in the same clock step may have taken the
        // name: then the next one.
        if (plat_file_status(name_text(directory)) == PLAT_MISSING) {
            msg_error(MSG_CANNOT_CREATE_INST_DIR, name_text(directory));
        }
        dstring_free(directory);
    }
}

dstring* register_anchored(dstring* anchored, strlist* registry) {
    strlist_add(registry != nullptr ? registry : eng.temp_files, anchored);
    temp_registered();
    return anchored;
}

}  // namespace

temp_taken temp_take(const temp_request& request) {
    if (request.form == TEMP_DIRECTORY) return take_directory(request);
    temp_taken taken;
    bool failed = false;
    dstring* anchored = nullptr;
    if (request.name != nullptr) {
        if (!create_given(request, taken)) {
            dstring_free(request.name);
            return taken;
        }
        taken.name = request.name;
        if (noted(request)) temp_not_registered(name_text(taken.name));
    } else {
        const temp_dir_forms* home = request.directory == nullptr ? start_temp_dir() : nullptr;
        char* made = create_new(request, home, taken, failed);
        if (made == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
        // The file exists from now on: it is known to the clean-up before
        // anything else takes memory.
        if (noted(request)) temp_not_registered(made);
        taken.name = dstring_new(made);
        if (home != nullptr && !failed) anchored = anchored_in(*home, made);
        std::free(made);
    }
    if (failed) msg_error(MSG_CANNOT_WRITE, name_text(taken.name));
    taken.registered = anchored != nullptr ? register_anchored(anchored, request.registry)
                                           : register_temp(taken.name, request.registry);
    return taken;
}

dstring* work_file(const dstring* source, const char* extension) {
    if (!eng.keep_temps) return temp_take({.extension = extension}).name;
    return derive_name(name_text(source), extension, 1);
}

// ---- the registry of files deleted at exit -------------------------------------

// Anchored, so that the clean-up finds the file whatever the working
// directory of the step that made the name (an instantiation's is the
// instantiation directory).
dstring* register_temp(const dstring* name, strlist* registry) {
    return register_anchored(anchored_name(name), registry);
}

namespace {

// Takes the name off temp_files, deleting the file when asked; a name no
// longer registered is left alone.
void unregister_temp(const dstring* name, bool delete_it) {
    dstring* anchored = anchored_name(name);
    for (uint32_t i = strlist_count(eng.temp_files); i-- > 0;) {
        auto entry = static_cast<dstring*>(strlist_get(eng.temp_files, i));
        if (std::strcmp(dstring_text(entry), dstring_text(anchored)) == 0) {
            // Only a name still registered is ours to delete: once released,
            // another build may have taken it.
            if (delete_it) remove_file(dstring_text(anchored));
            strlist_remove(eng.temp_files, i);
            dstring_free(entry);
            break;
        }
    }
    dstring_free(anchored);
}

}  // namespace

void release_temp(const dstring* name) {
    unregister_temp(name, true);
}

void forget_temp(const dstring* name) {
    unregister_temp(name, false);
}

namespace {

void remove_names(const strlist* names) {
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        if (char* name = dstring_text(static_cast<dstring*>(strlist_get(names, i))))
            remove_file(name);
    }
}

}  // namespace

// The note of a temporary file made but not yet registered holds one name at
// a time: the file goes while its name is noted.
void remove_unregistered_temp() {
    if (eng.unregistered_temp[0] != '\0') remove_file(eng.unregistered_temp);
    temp_registered();
}

void remove_run_files() {
    if (!eng.dry_run) {
        // What a run cut short leaves behind: the command file of the tool
        // that was running and the intermediate files of the compile chains
        // under way. Their holders never get control back to delete them.
        remove_names(eng.running_cmdfiles);
        remove_names(eng.deletions_due);
        remove_unregistered_temp();
        for (uint32_t i = 0; i < strlist_count(eng.active_chains); ++i) {
            remove_names(static_cast<const strlist*>(strlist_get(eng.active_chains, i)));
        }
        remove_names(eng.temp_files);
    } else if (eng.tmp_ti_file != nullptr) {
        // The header copy is the one file a dry run writes under a temporary
        // name; still registered, it was cut short by an error.
        release_temp(eng.tmp_ti_file);
    }
}

void delete_files(strlist* names) {
    if (names == nullptr) return;
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        remove_file(dstring_text(static_cast<dstring*>(strlist_get(names, i))));
    }
    strlist_destroy(names, strlist_release_dstring);
}

void delete_while_tools_run(dstring* anchored) {
    strlist_add(eng.deletions_due, anchored);
}

void delete_due_files() {
    remove_names(eng.deletions_due);
    for (uint32_t i = 0; i < strlist_count(eng.deletions_due); ++i) {
        dstring_free(static_cast<dstring*>(strlist_get(eng.deletions_due, i)));
    }
    strlist_clear(eng.deletions_due);
}
