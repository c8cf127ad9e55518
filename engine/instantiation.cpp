// C++ template instantiation and pre-linking, in the order a build meets
// them: what is set up before the phases (the fixed words for the front end
// and the pre-linker, the instantiation directory), the header the control
// program puts in front of a template information file, the intermediate C
// of a source's instantiations and the instantiation file that lists their
// objects across runs, and the pre-linker with the object list it writes.
// The instantiations themselves compile as chains of their own
// (pipeline_chain.h).
#include "engine/instantiation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/shared_files.h"
#include "engine/tool.h"
#include "platform/platform.h"
#include "support/path.h"
#include "support/textfile.h"

// ---- before the phases ----------------------------------------------------------

namespace {

// A directory that exists by the time the creation fails (another build
// made it meanwhile) is the one to use.
void create_inst_dir() {
    if (make_dir(name_text(eng.inst_dir)) != 0 && !is_dir(name_text(eng.inst_dir))) {
        msg_error(MSG_CANNOT_CREATE_INST_DIR, name_text(eng.inst_dir));
    }
}

// A lone C++ source linked into a program: the front end may instantiate
// what that source uses.
bool single_program_source() {
    bool stops_early = eng.stop_at_obj || eng.stop_at_ic || eng.stop_at_src || eng.stop_at_link;
    return eng.source_total == 1 && strlist_count(eng.cxx_files) == 1 &&
           strlist_count(eng.obj_files) == 1 && !stops_early && !eng.instantiate_given;
}

void add_prelink_words() {
    if (eng.one_inst_per_obj) list_add_word(eng.prelink_opts, "-O");
    if (eng.prelink_local_only) list_add_word(eng.prelink_opts, "-D");
    if (eng.prelink_copy_if_nonlocal) list_add_word(eng.prelink_opts, "-N");
    if (eng.list_object_files) list_add_word(eng.prelink_opts, "-b");
}

void name_object_list_file() {
    // Registered at once: the name's file exists from now on, whether or not
    // the pre-linker ever runs.
    eng.olf_file = temp_take({.extension = eng.ext_olf}).name;
    eng.olf_in_use = 1;
    list_add_word(eng.prelink_opts, "-o");
    strlist_add(eng.prelink_opts, dstring_copy(eng.olf_file));
}

}  // namespace

void inst_prepare() {
    if (eng.cxx_build && eng.inst_dir_given && !is_dir(name_text(eng.inst_dir)) && !eng.dry_run) {
        create_inst_dir();
    }
    if (single_program_source()) list_add_word(eng.cxx_opts, "-tused");
    if (eng.cxx_build && eng.one_inst_per_obj) {
        list_add_word(eng.cxx_opts, "--one_instantiation_per_object");
    }
    add_prelink_words();
    // Without C++ work the pre-linker never runs: a C build makes no list
    // file, and its name would be a file made only to be deleted again.
    if (eng.cxx_build && (eng.prelink_copy_if_nonlocal || eng.one_inst_per_obj)) {
        name_object_list_file();
    }
    if (eng.remove_inst_flags) list_add_word(eng.prelink_opts, "-S");
}

void inst_dir_setup() {
    eng.inst_dir_path = absolute_name(name_text(eng.inst_dir));
    bool kept = eng.keep_temps || eng.inst_dir_given || eng.stop_at_ic || eng.stop_at_obj ||
                eng.stop_at_src;

    list_add_word(eng.cxx_opts, "--instantiation_dir");
    strlist_add(eng.cxx_opts, dstring_copy(eng.inst_dir_path));
    list_add_word(eng.recompile_opts, "--instantiation_dir");
    strlist_add(eng.recompile_opts, dstring_copy(eng.inst_dir_path));

    // Made under a dry run as well, like the rest of the engine's own file
    // work for instantiation. Only a directory a run made may be removed at
    // the end, and a dry run leaves nothing behind, so its directory goes
    // even where a real run's would stay for later links.
    if (!eng.inst_dir_given) inst_dir_join(kept && !eng.dry_run);
    // The front ends of a build that runs one C++ chain at a time write the
    // instantiations in place unless another build does (shared_files.h). A
    // dry run writes nothing, and without automatic instantiation the files
    // are left to the pre-linker where the front end wrote them.
    bool one_chain_at_a_time = eng.jobs <= 1 || strlist_count(eng.cxx_files) <= 1;
    eng.shared_files.front_ends_in_place =
        eng.dry_run || !eng.auto_instantiate || (one_chain_at_a_time && inst_dir_write_in_place());
}

strlist* inst_front_end_words(const strlist* options, const dstring* own_dir) {
    if (own_dir == nullptr) return nullptr;
    strlist* words = strlist_new(strlist_count(options) + 1);
    list_add_copies(words, options);
    // The instantiation directory's words come last (inst_dir_setup).
    for (uint32_t i = strlist_count(words); i-- > 1;) {
        auto value = static_cast<dstring*>(strlist_get(words, i));
        auto option = static_cast<const dstring*>(strlist_get(words, i - 1));
        if (std::strcmp(name_text(option), "--instantiation_dir") == 0 &&
            std::strcmp(name_text(value), name_text(eng.inst_dir_path)) == 0) {
            dstring_set(value, name_text(own_dir));
            break;
        }
    }
    return words;
}

// ---- the header of the template information files -------------------------------
// The header the control program puts in front of a template information
// file: how to compile the source again (command, directory, file) and the
// instantiation directory.

namespace {

// The whole file, read and closed again: one stream at a time is open
// while the template information file is rewritten, so that a failure to
// open the next one leaves none open, and the clean-up has a descriptor to
// list the instantiation directory with also under a tight limit.
dstring* read_whole(const dstring* name) {
    FILE* from = file_open(name, "r");
    dstring* bytes = dstring_new("");
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, from)) > 0) {
        dstring_add_bytes(bytes, buffer, static_cast<uint32_t>(got));
    }
    file_close(from);
    return bytes;
}

void write_bytes(FILE* to, dstring* bytes) {
    std::fwrite(dstring_text(bytes), 1, static_cast<size_t>(dstring_length(bytes)), to);
    dstring_free(bytes);
}

// The header copy, created afresh for every header: the first time together
// with its name, later under the same name again, and under the next name
// when someone has taken that one meanwhile. It is registered while it
// exists, so that a run ending while a header is written leaves no copy
// behind.
FILE* create_header_copy() {
    temp_taken copy;
    if (eng.tmp_ti_file != nullptr)
        copy = temp_take({.form = TEMP_STREAM, .name = eng.tmp_ti_file});
    if (copy.name == nullptr) copy = temp_take({.form = TEMP_STREAM, .extension = eng.ext_ti});
    eng.tmp_ti_file = copy.name;
    return copy.stream;
}

void write_tagged(FILE* stream, const char* tag, const char* value) {
    std::fputs(tag, stream);
    file_write_arg(stream, value, 1);
}

void write_command_line(FILE* stream) {
    std::fputs("cmd:", stream);
    dstring* self = tool_path(TOOL_SELF);
    file_write_arg(stream, dstring_text(self), 0);
    dstring_free(self);
    file_write_arg(stream, "-c", 0);
    for (uint32_t i = 0; i < strlist_count(eng.recompile_opts); ++i) {
        file_write_arg(stream, name_text(static_cast<dstring*>(strlist_get(eng.recompile_opts, i))),
                       0);
    }
    std::fputc('\n', stream);
}

// The name under which the front end, run beside an object in another
// directory, finds and writes the template information file: the source's
// base name there. Null when that is the object's own name for the file.
dstring* front_end_ti_name(const dstring* source) {
    dstring* base = derive_name(name_text(source), eng.ext_ti, 1);
    dstring* name = join_dir(name_text(eng.object_elsewhere_dir), name_text(base));
    dstring_free(base);
    dstring* own = source_file_name(name_text(source), eng.ext_ti);
    bool same = std::strcmp(name_text(name), name_text(own)) == 0;
    dstring_free(own);
    if (!same) return name;
    dstring_free(name);
    return nullptr;
}

// Renames the object's file, when it exists, to the front end's name (lend)
// or back.
void move_ti_file(const dstring* source, bool lend) {
    dstring* front_end_name = front_end_ti_name(source);
    if (front_end_name == nullptr) return;
    dstring* own = source_file_name(name_text(source), eng.ext_ti);
    const char* from = name_text(lend ? own : front_end_name);
    const char* to = name_text(lend ? front_end_name : own);
    if (is_file(from)) plat_replace_file(from, to);
    dstring_free(own);
    dstring_free(front_end_name);
}

}  // namespace

void ti_lend_to_front_end(const dstring* source) {
    move_ti_file(source, true);
}

void ti_take_back(const dstring* source) {
    move_ti_file(source, false);
}

int ti_after_front_end(const dstring* source, const dstring* written_in) {
    if (!eng.auto_instantiate || !has_ti_file(name_text(source))) return 0;
    ++eng.ti_count;
    ti_prepend_header(source, written_in);
    return 1;
}

namespace {

// What follows the directory and a separator at the start of the name; null
// when the name does not start so.
const char* after_directory(const char* name, const dstring* directory) {
    const auto length = static_cast<size_t>(dstring_length(directory));
    bool inside = std::strncmp(name, name_text(directory), length) == 0 &&
                  name[length] == plat_dir_separator();
    return inside ? name + length + 1 : nullptr;
}

// Just after the end of the line that starts here (at the end of the text
// for a last line without one).
const char* line_end(const char* from) {
    const char* end = std::strchr(from, '\n');
    return end != nullptr ? end + 1 : from + std::strlen(from);
}

// The front end's part, byte for byte but for the directory of the chain's
// own at the start of "ifn:" names, which becomes the instantiation
// directory; the text is released.
void write_front_end_part(FILE* to, dstring* part, const dstring* written_in) {
    if (written_in == nullptr) {
        write_bytes(to, part);
        return;
    }
    static const char tag[] = "ifn:";
    constexpr size_t tag_length = sizeof tag - 1;
    for (const char* line = name_text(part); *line != '\0';) {
        const char* end = line_end(line);
        const char* rest = std::strncmp(line, tag, tag_length) == 0
                               ? after_directory(line + tag_length, written_in)
                               : nullptr;
        if (rest != nullptr) {
            std::fputs(tag, to);
            std::fputs(name_text(eng.inst_dir_path), to);
            std::fputc(plat_dir_separator(), to);
            line = rest;
        }
        std::fwrite(line, 1, static_cast<size_t>(end - line), to);
        line = end;
    }
    dstring_free(part);
}

}  // namespace

dstring* inst_intermediate_name(const dstring* name, const dstring* written_in) {
    const char* rest =
        written_in != nullptr ? after_directory(name_text(name), eng.inst_dir_path) : nullptr;
    if (rest == nullptr) return derive_name(name_text(name), eng.ext_ic, 0);
    dstring* own = join_dir(name_text(written_in), rest);
    dstring* ic = derive_name(name_text(own), eng.ext_ic, 0);
    dstring_free(own);
    return ic;
}

void ti_prepend_header(const dstring* source, const dstring* written_in) {
    dstring* ti_name = source_file_name(name_text(source), eng.ext_ti);
    // What can fail is asked first, before the copy exists.
    char* directory = current_dir();
    if (directory == nullptr) current_dir_failed();
    dstring* front_end_part = read_whole(ti_name);

    FILE* copy = create_header_copy();
    write_command_line(copy);
    write_tagged(copy, "dir:", directory);
    write_tagged(copy, "fnm:", name_text(source));
    if (eng.one_inst_per_obj && eng.inst_dir_path != nullptr) {
        write_tagged(copy, "idn:", name_text(eng.inst_dir_path));
    }
    write_front_end_part(copy, front_end_part, written_in);
    file_close(copy);
    std::free(directory);

    // The file is written anew rather than over, as its old version may be
    // read-only; a link named so stays, and what it leads to is written.
    dstring* header_and_part = read_whole(eng.tmp_ti_file);
    dstring* written = link_followed(ti_name);
    remove_file(name_text(written));
    FILE* rewritten = file_open(written, "w");
    dstring_free(written);
    write_bytes(rewritten, header_and_part);
    file_close(rewritten);
    release_temp(eng.tmp_ti_file);
    dstring_free(ti_name);
}

strlist* ti_source_instantiations(const dstring* source, int has_ti) {
    if (!eng.one_inst_per_obj || !has_ti) return nullptr;
    dstring* ti_name = source_file_name(name_text(source), eng.ext_ti);
    strlist* names = ti_instantiation_files(ti_name);
    dstring_free(ti_name);
    return names;
}

strlist* ti_instantiation_files(const dstring* ti_name) {
    static const char tag[] = "ifn:";
    constexpr int tag_length = sizeof tag - 1;
    FILE* stream = file_open(ti_name, "r");
    strlist* names = nullptr;
    while (dstring* line = file_read_line(stream)) {
        const char* text = dstring_text(line);
        if (dstring_length(line) < tag_length || std::strncmp(text, tag, tag_length) != 0) continue;
        if (names == nullptr) names = strlist_new(5);
        strlist_add(names, dstring_new(text + tag_length));
    }
    file_close(stream);
    return names;
}

// ---- the instantiations of a source ---------------------------------------------
// The intermediate C of a C++ source's instantiations, and the instantiation
// file that lists their objects across runs. The instantiations themselves
// compile as chains of their own (pipeline_chain.cpp).

void inst_queue_intermediates(const strlist* instantiations, strlist* chain_temps) {
    if (eng.keep_temps) return;
    for (uint32_t i = 0; i < strlist_count(instantiations); ++i) {
        const char* name = name_text(static_cast<const dstring*>(strlist_get(instantiations, i)));
        dstring* ic = derive_name(name, eng.ext_ic, 0);
        // A relative name holds for the instantiation directory, where it
        // was compiled; the chain deletes it at its end, from wherever.
        strlist_add(chain_temps,
                    name_from_path(path_join(name_text(eng.inst_dir_path), name_text(ic))));
        dstring_free(ic);
    }
}

void inst_record_objects(const strlist* compiled) {
    if (eng.inst_file == nullptr) return;
    strlist* objects = strlist_new(strlist_count(compiled) + 1);
    for (uint32_t i = 0; i < strlist_count(compiled); ++i) {
        const char* name = name_text(static_cast<const dstring*>(strlist_get(compiled, i)));
        dstring* object_file = derive_name(name, eng.ext_obj, 1);
        strlist_add(objects, join_dir(name_text(eng.inst_dir_path), name_text(object_file)));
        dstring_free(object_file);
    }
    // Rewritten even when nothing was added: the file exists after every
    // such build.
    inst_file_update(objects);
}

// ---- the pre-linker -------------------------------------------------------------
// The C++ pre-linker run and the object list it writes, which replaces the
// objects to link.

namespace {

bool is_space(char c) {
    return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr;
}

// The line without leading and trailing white space, as a new name; null
// for a line that holds nothing else.
dstring* trimmed(const dstring* line) {
    const char* first = name_text(line);
    const char* last = first + dstring_length(line);
    while (first < last && is_space(*first)) ++first;
    while (last > first && is_space(last[-1])) --last;
    if (first == last) return nullptr;
    dstring* name = dstring_alloc(static_cast<int>(last - first));
    dstring_add_bytes(name, first, static_cast<uint32_t>(last - first));
    return name;
}

}  // namespace

int prelink_phase() {
    strlist* args = strlist_new(10);
    if (eng.verbose) list_add_word(args, "-v");
    list_add_word(args, "-i");
    if (hooks.cc_target_name_func != nullptr) {
        dstring* target = hooks.cc_target_name_func();
        list_add_joined(args, "-T", name_text(target));
        dstring_free(target);
    }
    list_add_copies(args, eng.prelink_opts);
    list_add_copies(args, eng.obj_files);
    list_add_copies(args, eng.lib_files);
    if (eng.std_libs) {
        list_add_word(args, "--");
        add_target_libs(TOOL_PRELINK, 1, args);
    }
    int status = run_tool(TOOL_PRELINK, args, nullptr, nullptr, nullptr, 0);
    strlist_destroy(args, strlist_release_dstring);
    return status;
}

void read_object_list() {
    if (!eng.olf_in_use || eng.dry_run || !is_file(name_text(eng.olf_file))) return;
    FILE* stream = file_open(eng.olf_file, "r");
    strlist* objects = strlist_new(10);
    while (dstring* line = file_read_line(stream)) {
        if (dstring* name = trimmed(line)) strlist_add(objects, name);
    }
    file_close(stream);
    if (strlist_count(objects) == 0) {
        strlist_free(objects);
        return;
    }
    strlist_destroy(eng.obj_files, strlist_release_dstring);
    eng.obj_files = objects;
}
