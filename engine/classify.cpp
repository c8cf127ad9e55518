// Input classification: every argument is read once; options go to option
// processing, controls to the target, input files by extension into the
// engine's file lists. Also whether the run does C++ work, which follows
// from what was classified.
#include "engine/classify.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "engine/arguments.h"
#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/options.h"
#include "engine/tool_kinds.h"

// ---- extension tests, which ignore letter case ------------------------------------

namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

int ends_with(const char* name, const char* extension) {
    if (name == nullptr || extension == nullptr) return 0;
    size_t name_length = std::strlen(name);
    size_t extension_length = std::strlen(extension);
    if (name_length < extension_length) return 0;
    const char* tail = name + name_length - extension_length;
    for (size_t i = 0; i < extension_length; ++i) {
        if (lower(tail[i]) != lower(extension[i])) return 0;
    }
    return 1;
}

int ends_with_any(const char* name, const char* const* extensions) {
    if (extensions == nullptr) return 0;
    for (const char* const* extension = extensions; *extension != nullptr; ++extension) {
        if (ends_with(name, *extension)) return 1;
    }
    return 0;
}

// ---- the classification --------------------------------------------------------

namespace {

// The classification rules, tried in this order; the first match wins.
enum input_rule {
    RULE_C_SOURCE = 1,
    RULE_CXX_SOURCE,
    RULE_IC,
    RULE_PCP,
    RULE_ASM_SOURCE,
    RULE_OBJECT,  // last rule whose inputs may have a template information file
    RULE_LIBRARY,
    RULE_LINKED,
    RULE_ABSOLUTE,
    RULE_DESCRIPTION,
    RULE_NONE,
};

input_rule match_rule(const char* name) {
    if (ends_with_any(name, eng.ext_c_src)) return RULE_C_SOURCE;
    if (ends_with_any(name, eng.ext_cxx_src)) return RULE_CXX_SOURCE;
    if (ends_with(name, eng.ext_ic)) return RULE_IC;
    if (ends_with_any(name, eng.ext_pcp_src)) return RULE_PCP;
    if (ends_with_any(name, eng.ext_asm_src) || ends_with(name, eng.ext_src))
        return RULE_ASM_SOURCE;
    if (ends_with_any(name, eng.ext_obj_in) || ends_with(name, eng.ext_obj)) return RULE_OBJECT;
    if (ends_with_any(name, eng.ext_lib_in)) return RULE_LIBRARY;
    if (ends_with(name, eng.ext_link_out)) return RULE_LINKED;
    if (ends_with_any(name, eng.ext_abs_in)) return RULE_ABSOLUTE;
    if (ends_with(name, eng.ext_dsc)) return RULE_DESCRIPTION;
    return RULE_NONE;
}

// The list a rule's files go to; null for the rules that keep no list.
strlist* rule_list(input_rule rule) {
    switch (rule) {
        case RULE_C_SOURCE:
            return eng.force_cxx ? eng.cxx_files : eng.c_files;
        case RULE_CXX_SOURCE:
            return eng.force_c ? eng.c_files : eng.cxx_files;
        case RULE_IC:
            return eng.ic_files;
        case RULE_PCP:
            return eng.pcp_files;
        case RULE_ASM_SOURCE:
            return eng.asm_files;
        case RULE_OBJECT:
            return eng.obj_files;
        case RULE_LIBRARY:
            return eng.lib_files;
        case RULE_LINKED:
            return eng.out_files;
        case RULE_ABSOLUTE:
            return eng.abs_files;
        default:
            return nullptr;
    }
}

// No dot at all, or a "(" before the last dot: name, lib(mod.obj).
int is_control(const char* argument) {
    const char* dot = std::strrchr(argument, '.');
    return dot == nullptr ||
           std::memchr(argument, '(', static_cast<size_t>(dot - argument)) != nullptr;
}

void take_control(const char* argument) {
    if (hooks.cc_control_func == nullptr) msg_error(MSG_INVALID_ARGUMENT, argument);
    if (hooks.cc_control_func(argument) != 0) msg_error(MSG_INVALID_CONTROL, argument);
}

// Only the first locator description file counts.
void take_description(const char* argument) {
    if (eng.dsc_count >= 1) {
        msg_warning(MSG_MULTIPLE_FILES, eng.ext_dsc, argument);
        return;
    }
    list_add_joined(eng.lc_opts, "-d", argument);
    ++eng.dsc_count;
}

void take_input(const char* argument) {
    list_add_word(eng.input_files, argument);
    input_rule rule = match_rule(argument);
    int recognised = rule != RULE_NONE;
    if (rule == RULE_DESCRIPTION) {
        take_description(argument);
    } else if (strlist* list = rule_list(rule)) {
        list_add_word(list, argument);
    }
    if (hooks.cc_input_file_func != nullptr && hooks.cc_input_file_func(argument) != 0)
        recognised = 1;
    if (!recognised) msg_error(MSG_UNHANDLED_INPUT, argument);

    // A source's object is made in the current directory; the link sees it
    // among the objects given, in command-line order.
    if (rule <= RULE_ASM_SOURCE) {
        const char* object_extension = eng.ext_obj_in != nullptr ? eng.ext_obj_in[0] : nullptr;
        strlist_add(eng.obj_files, derive_name(argument, object_extension, 1));
    }
    // An object's template information file lies beside it; a source's is
    // looked for once the arguments tell where its object goes.
    if (rule == RULE_OBJECT && object_has_ti_file(argument)) ++eng.ti_count;
}

// Every source with a template information file counts: in the current
// directory, or beside an object named in another directory.
void count_source_ti_files() {
    const std::initializer_list<const strlist*> groups = {eng.c_files, eng.cxx_files, eng.ic_files,
                                                          eng.pcp_files, eng.asm_files};
    std::size_t total = 0;
    for (const strlist* sources : groups) total += strlist_count(sources);
    name_presence presence = presence_for(total);
    for (const strlist* sources : groups) {
        for (uint32_t i = 0; i < strlist_count(sources); ++i) {
            if (has_ti_file(name_text(static_cast<const dstring*>(strlist_get(sources, i))),
                            &presence)) {
                ++eng.ti_count;
            }
        }
    }
}

void add_model_option() {
    dstring* option = dstring_new("-M");
    dstring_add_ds(option, eng.memory_model);
    for (const tool_kind& kind : tool_kinds) {
        if (!kind.takes_memory_model) continue;
        for_each_list(kind, [&](auto list) { strlist_add(eng.*list, dstring_copy(option)); });
    }
    dstring_free(option);
}

}  // namespace

void classify_inputs() {
    if (hooks.cc_args_start_func != nullptr) hooks.cc_args_start_func();
    int inputs = 0;
    while (const char* argument = next_argument()) {
        if (argument[0] == '-') {
            process_option(argument);
        } else if (is_control(argument)) {
            take_control(argument);
        } else {
            if (inputs++ == 0) {
                dstring_free(eng.base_file);
                eng.base_file = dstring_new(argument);
            }
            take_input(argument);
        }
    }
    if (hooks.cc_args_done_func != nullptr) hooks.cc_args_done_func();
    if (eng.memory_model != nullptr) add_model_option();
    if (inputs == 0) msg_error(MSG_MISSING_INPUT);
    object_place_settle();
    count_source_ti_files();
}

// ---- whether the run does C++ work ------------------------------------------------

namespace {

// C++ sources, intermediate C or template information among the inputs.
bool has_cxx_inputs() {
    return strlist_count(eng.cxx_files) > 0 || strlist_count(eng.ic_files) > 0 || eng.ti_count != 0;
}

// For the warnings of the C compiler and the assembler, a run that stops at
// a source's product is a C++ run only through its inputs or -c++: the
// pre-linker and the muncher that -cp and -cm ask for never run then.
int decide_cxx_mode() {
    if (eng.stop_at_ic) return 1;
    if (eng.stop_at_src || eng.stop_at_obj) return eng.force_cxx || has_cxx_inputs();
    return does_cxx_work();
}

}  // namespace

int does_cxx_work() {
    return has_cxx_inputs() || eng.force_cxx || eng.force_prelink || eng.force_munch;
}

int cxx_mode() {
    if (eng.cxx_mode_decided < 0) eng.cxx_mode_decided = decide_cxx_mode() ? 1 : 0;
    return eng.cxx_mode_decided;
}
