// What C++ instantiation sets up before the phases run.
#include "engine/engine.h"
#include "engine/instantiation.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline_internal.h"
#include "engine/shared_files.h"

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
    eng.olf_file = temp_file(eng.ext_olf);
    // Registered at once: the name's file exists from now on, whether or not
    // the pre-linker ever runs.
    register_temp(eng.olf_file);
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
    if (eng.prelink_copy_if_nonlocal || eng.one_inst_per_obj) name_object_list_file();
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
}
