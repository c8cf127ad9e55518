// The engine's option tables, in the order build_option_list searches them
// (the target's tables go between and after them). Each table is closed by a
// row with a null name.
#include "engine/option_tables.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/tool_kinds.h"

// ---------------------------------------------------------------------------------
// The -W rows, one for each tool kind that has one (tool_kinds.h): a word for
// that tool, passed on as it stands (the replacement is empty, so only the
// value reaches the tool). They are searched by name, descending, and each
// row ends the search, so that "-Wcp..." never reaches the "-Wc" row.
namespace {
constexpr uint32_t PASS = OPT_FINAL | OPT_GLUE | OPT_ARG_EITHER;

constexpr bool name_before(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return static_cast<unsigned char>(*a) > static_cast<unsigned char>(*b);
}

constexpr std::array<option_entry, PASS_OPTION_COUNT + 1> pass_rows() {
    std::array<option_entry, PASS_OPTION_COUNT + 1> rows = {};  // closed by a null row
    std::size_t at = 0;
    for (const tool_kind& kind : tool_kinds) {
        if (kind.pass_option == nullptr) continue;
        const uint32_t recorded = kind.pass_recorded ? uint32_t{OPT_RECOMPILE} : 0;
        option_entry row = {kind.pass_option, "", PASS | recorded | kind.route};
        // Into its place by name among those before it.
        std::size_t place = at++;
        for (; place > 0 && name_before(row.name, rows[place - 1].name); --place) {
            rows[place] = rows[place - 1];
        }
        rows[place] = row;
    }
    return rows;
}

constexpr std::array<option_entry, PASS_OPTION_COUNT + 1> pass_option_rows = pass_rows();
}  // namespace

const option_entry* const engine_w_options = pass_option_rows.data();

// ---------------------------------------------------------------------------------
// The locator output formats (locator_formats.h): the engine only notes the
// choice (lc_format); the locator receives it later by its word. Each format
// is chosen by its option and by the locator's word, in the formats' order.
namespace {
constexpr uint32_t FORMAT = OPT_FINAL;

constexpr std::array<option_entry, 2 * LOCATOR_FORMAT_COUNT + 1> format_rows() {
    std::array<option_entry, 2 * LOCATOR_FORMAT_COUNT + 1> rows = {};  // closed by a null row
    for (std::size_t i = 0; i < LOCATOR_FORMAT_COUNT; ++i) {
        const uint32_t flags = FORMAT | reacts(format_reaction(i));
        rows[2 * i] = {locator_formats[i].option, nullptr, flags};
        rows[2 * i + 1] = {locator_formats[i].locator_word, nullptr, flags};
    }
    return rows;
}

constexpr std::array<option_entry, 2 * LOCATOR_FORMAT_COUNT + 1> format_option_rows = format_rows();
}  // namespace

const option_entry* const engine_format_options = format_option_rows.data();

// ---------------------------------------------------------------------------------
// The engine's main option table. Rows that share a name are separate routes
// of the same option (for example "-w" reaches the C compiler, the assembler,
// the linker, the locator and the C++ front end through five rows); rows that
// share a route are kept together.
namespace {
// Value glued to the name ("-DX"), recorded for recompilation.
constexpr uint32_t GLUED_RECORDED = OPT_GLUE | OPT_ARG_ATTACHED | OPT_RECOMPILE;
// Name without value, recorded.
constexpr uint32_t NAME_RECORDED = OPT_RECOMPILE;
// Value in the next argument (or "--name=value"), recorded.
constexpr uint32_t PAIR_RECORDED = OPT_PAIR | OPT_ARG_SEPARATE | OPT_RECOMPILE;
constexpr uint32_t SEPARATE_GLUED_RECORDED = OPT_GLUE | OPT_ARG_SEPARATE | OPT_RECOMPILE;
constexpr uint32_t ATTACHED_GLUED = OPT_GLUE | OPT_ARG_ATTACHED;
}  // namespace

constexpr option_entry engine_main_options[] = {
    // The C compiler, for user sources and for generated C alike.
    {"-A", nullptr, GLUED_RECORDED | OPT_C},
    {"-D", nullptr, GLUED_RECORDED | OPT_C},
    {"-I", nullptr, GLUED_RECORDED | OPT_C},
    {"-O", nullptr, GLUED_RECORDED | OPT_C},
    {"-U", nullptr, GLUED_RECORDED | OPT_C},
    {"-r", nullptr, GLUED_RECORDED | OPT_C},
    {"-w", nullptr, GLUED_RECORDED | OPT_C},
    {"-z", nullptr, GLUED_RECORDED | OPT_C},
    {"-A", nullptr, NAME_RECORDED | OPT_C},
    {"-O", nullptr, NAME_RECORDED | OPT_C},
    {"-g", nullptr, NAME_RECORDED | OPT_C},
    {"-s", nullptr, NAME_RECORDED | OPT_C},
    {"-si", nullptr, NAME_RECORDED | OPT_C},
    {"-u", nullptr, NAME_RECORDED | OPT_C},
    {"-w", nullptr, NAME_RECORDED | OPT_C},
    {"-D", nullptr, GLUED_RECORDED | OPT_ASM},
    {"-I", nullptr, GLUED_RECORDED | OPT_ASM},
    {"-U", nullptr, GLUED_RECORDED | OPT_ASM},

    // Switches of the control program itself.
    {"-E", nullptr, reacts(REACT_PREPROCESS_LETTERS)},
    {"-M", nullptr, reacts(REACT_MODEL_OR_MAP)},
    {"-al", nullptr, reacts(REACT_ABS_LIST)},
    {"-c", nullptr, reacts(REACT_STOP_AT_OBJECT)},
    {"-cl", nullptr, reacts(REACT_STOP_AT_LINK)},
    {"-cs", nullptr, reacts(REACT_STOP_AT_SOURCE)},
    {"-cc", nullptr, reacts(REACT_STOP_AT_IC)},
    {"-cm", nullptr, reacts(REACT_FORCE_MUNCH)},
    {"-cp", nullptr, reacts(REACT_FORCE_PRELINK)},
    {"-nolib", nullptr, reacts(REACT_NO_STD_LIBS)},
    {"-nomap", nullptr, reacts(REACT_NO_MAP)},
    {"-v", nullptr, reacts(REACT_VERBOSE)},
    {"-v0", nullptr, reacts(REACT_SHOW_ONLY)},
    {"--dependencies", nullptr, reacts(REACT_DEPENDENCIES)},
    {"--no_auto_instantiation", nullptr, reacts(REACT_NO_AUTO_INST)},
    {"--no_exceptions", nullptr, reacts(REACT_NO_EXCEPTIONS)},
    {"--no_one_instantiation_per_object", nullptr, reacts(REACT_NO_ONE_INST_PER_OBJECT)},
    {"--one_instantiation_per_object", nullptr, reacts(REACT_ONE_INST_PER_OBJECT)},
    {"--preprocess", nullptr, reacts(REACT_PREPROCESS)},
    {"--list_object_files", nullptr, reacts(REACT_LIST_OBJECT_FILES)},
    {"--no_definition_list_file", nullptr, OPT_ENGINE},
    {"--prelink_copy_if_nonlocal", nullptr, reacts(REACT_PRELINK_COPY_IF_NONLOCAL)},
    {"--prelink_local_only", nullptr, reacts(REACT_PRELINK_LOCAL_ONLY)},
    {"--remove_instantiation_flags", nullptr, reacts(REACT_REMOVE_INST_FLAGS)},
    {"-E", nullptr, OPT_ARG_ATTACHED | reacts(REACT_PREPROCESS_LETTERS)},
    {"-F", nullptr, NAME_RECORDED | OPT_C | reacts(REACT_LIB_VARIANT)},
    {"-F", nullptr, GLUED_RECORDED | OPT_C | reacts(REACT_LIB_VARIANT)},
    {"-H", nullptr, OPT_GLUE | OPT_ARG_EITHER | OPT_RECOMPILE | OPT_C},

    // The linker and the C++ pre-linker.
    {"-L", nullptr, OPT_LINK},
    {"-L", nullptr, ATTACHED_GLUED | OPT_LINK},
    {"-u", nullptr, ATTACHED_GLUED | OPT_LINK},
    {"-L", nullptr, ATTACHED_GLUED | OPT_PRELINK},

    {"-M", nullptr, GLUED_RECORDED | reacts(REACT_MODEL_OR_MAP)},
    {"-c++", nullptr, NAME_RECORDED | reacts(REACT_FORCE_CXX)},
    {"-err", nullptr, NAME_RECORDED | reacts(REACT_ERROR_FILES)},
    {"-noc++", nullptr, NAME_RECORDED | reacts(REACT_FORCE_C)},
    {"-d", nullptr, ATTACHED_GLUED | OPT_LC},
    // Accepted and without effect.
    {"-e", nullptr, 0},
    {"--", nullptr, 0},
    {"--no_preproc_only", nullptr, 0},
    {"-g", "-ghl", NAME_RECORDED | OPT_ASM},
    {"-l", nullptr, ATTACHED_GLUED | reacts(REACT_LIBRARY)},
    {"-o", nullptr, OPT_ARG_EITHER | reacts(REACT_OUTPUT)},
    {"-tmp", nullptr, OPT_FINAL | NAME_RECORDED | reacts(REACT_KEEP_TEMPS)},
    {"-wc++", nullptr, OPT_FINAL | NAME_RECORDED | reacts(REACT_CXX_WARNINGS)},
    {"-w", nullptr, NAME_RECORDED | OPT_ASM},
    {"-w", "-w0", OPT_LINK},
    {"-w", "-w0", OPT_LC},

    // The C++ front end: switches passed by name.
    {"-A", nullptr, NAME_RECORDED | OPT_CXX},
    {"-u", nullptr, NAME_RECORDED | OPT_CXX},
    {"-w", nullptr, NAME_RECORDED | OPT_CXX},
    {"--alternative_tokens", nullptr, NAME_RECORDED | OPT_CXX},
    {"--anachronisms", nullptr, NAME_RECORDED | OPT_CXX},
    {"--arg_dep_lookup", nullptr, NAME_RECORDED | OPT_CXX},
    {"--array_new_and_delete", nullptr, NAME_RECORDED | OPT_CXX},
    {"--bool", nullptr, NAME_RECORDED | OPT_CXX},
    {"--brief_diagnostics", nullptr, NAME_RECORDED | OPT_CXX},
    {"--building_runtime", nullptr, NAME_RECORDED | OPT_CXX},
    {"--cfront_3.0", nullptr, NAME_RECORDED | OPT_CXX},
    {"--class_name_injection", nullptr, NAME_RECORDED | OPT_CXX},
    {"--const_string_literals", nullptr, NAME_RECORDED | OPT_CXX},
    {"--display_error_number", nullptr, NAME_RECORDED | OPT_CXX},
    {"--distinct_template_signatures", nullptr, NAME_RECORDED | OPT_CXX},
    {"--early_tiebreaker", nullptr, NAME_RECORDED | OPT_CXX},
    {"--embedded", nullptr, NAME_RECORDED | OPT_CXX},
    {"--embedded_c++", nullptr, NAME_RECORDED | OPT_CXX},
    {"--enum_overloading", nullptr, NAME_RECORDED | OPT_CXX},
    {"--explicit", nullptr, NAME_RECORDED | OPT_CXX},
    {"--extern_inline", nullptr, NAME_RECORDED | OPT_CXX},
    {"--for_init_diff_warning", nullptr, NAME_RECORDED | OPT_CXX},
    {"--force_vtbl", nullptr, NAME_RECORDED | OPT_CXX},
    {"--friend_injection", nullptr, NAME_RECORDED | OPT_CXX},
    {"--guiding_decls", nullptr, NAME_RECORDED | OPT_CXX},
    {"--implicit_extern_c_type_conversion", nullptr, NAME_RECORDED | OPT_CXX},
    {"--implicit_typename", nullptr, NAME_RECORDED | OPT_CXX},
    {"--inlining", nullptr, NAME_RECORDED | OPT_CXX},
    {"--late_tiebreaker", nullptr, NAME_RECORDED | OPT_CXX},
    {"--long_lifetime_temps", nullptr, NAME_RECORDED | OPT_CXX},
    {"--long_preserving_rules", nullptr, NAME_RECORDED | OPT_CXX},
    {"--multibyte_chars", nullptr, NAME_RECORDED | OPT_CXX},
    {"--namespaces", nullptr, NAME_RECORDED | OPT_CXX},
    {"--new_for_init", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_alternative_tokens", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_anachronisms", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_arg_dep_lookup", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_array_new_and_delete", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_bool", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_brief_diagnostics", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_class_name_injection", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_const_string_literals", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_distinct_template_signatures", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_embedded", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_enum_overloading", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_explicit", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_extern_inline", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_for_init_diff_warning", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_friend_injection", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_guiding_decls", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_implicit_extern_c_type_conversion", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_implicit_include", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_implicit_typename", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_inlining", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_long_preserving_rules", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_multibyte_chars", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_namespaces", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_nonconst_ref_anachronism", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_nonstd_qualifier_deduction", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_old_specializations", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_pch_messages", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_remove_unneeded_entities", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_rtti", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_special_subscript_cost", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_kvn_diagnostics", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_typename", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_using_std", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_wchar_t_keyword", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_wrap_diagnostics", nullptr, NAME_RECORDED | OPT_CXX},
    {"--nonconst_ref_anachronism", nullptr, NAME_RECORDED | OPT_CXX},
    {"--nonstd_qualifier_deduction", nullptr, NAME_RECORDED | OPT_CXX},
    {"--old_for_init", nullptr, NAME_RECORDED | OPT_CXX},
    {"--old_line_commands", nullptr, NAME_RECORDED | OPT_CXX},
    {"--old_specializations", nullptr, NAME_RECORDED | OPT_CXX},
    {"--pch", nullptr, NAME_RECORDED | OPT_CXX},
    {"--pch_messages", nullptr, NAME_RECORDED | OPT_CXX},
    {"--remove_unneeded_entities", nullptr, NAME_RECORDED | OPT_CXX},
    {"--rtti", nullptr, NAME_RECORDED | OPT_CXX},
    {"--short_lifetime_temps", nullptr, NAME_RECORDED | OPT_CXX},
    {"--special_subscript_cost", nullptr, NAME_RECORDED | OPT_CXX},
    {"--suppress_typeinfo_vars", nullptr, NAME_RECORDED | OPT_CXX},
    {"--suppress_vtbl", nullptr, NAME_RECORDED | OPT_CXX},
    {"--kvn_diagnostics", nullptr, NAME_RECORDED | OPT_CXX},
    {"--typename", nullptr, NAME_RECORDED | OPT_CXX},
    {"--using_std", nullptr, NAME_RECORDED | OPT_CXX},
    {"--wchar_t_keyword", nullptr, NAME_RECORDED | OPT_CXX},
    {"--wrap_diagnostics", nullptr, NAME_RECORDED | OPT_CXX},
    {"--extended_variadic_macros", nullptr, NAME_RECORDED | OPT_CXX},
    {"--incl_suffixes", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_extended_variadic_macros", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_nonstd_using_decl", nullptr, NAME_RECORDED | OPT_CXX},
    {"--no_variadic_macros", nullptr, NAME_RECORDED | OPT_CXX},
    {"--nonstd_using_decl", nullptr, NAME_RECORDED | OPT_CXX},
    {"--sys_include", nullptr, NAME_RECORDED | OPT_CXX},
    {"--variadic_macros", nullptr, NAME_RECORDED | OPT_CXX},

    // The C++ front end: options with values, and long names that the front
    // end knows by a short one. OPT_FILE_VALUE marks the values that name
    // files or directories: the front end may run beside an object in
    // another directory (names.h), and is given those in absolute form there.
    {"-D", nullptr, GLUED_RECORDED | OPT_CXX},
    {"-I", nullptr, GLUED_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {"-U", nullptr, GLUED_RECORDED | OPT_CXX},
    {"--auto_instantiation", "-T", reacts(REACT_AUTO_INST)},
    {"--cfront_2.1", "-b", NAME_RECORDED | OPT_CXX},
    {"--comments", "-C", NAME_RECORDED | OPT_CXX},
    {"--create_pch", nullptr, PAIR_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {"--diag_error", nullptr, PAIR_RECORDED | OPT_CXX},
    {"--diag_remark", nullptr, PAIR_RECORDED | OPT_CXX},
    {"--diag_suppress", nullptr, PAIR_RECORDED | OPT_CXX},
    {"--diag_warning", nullptr, PAIR_RECORDED | OPT_CXX},
    {"--error_output", nullptr, PAIR_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {"--pch_dir", nullptr, PAIR_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {"--pch_mem", nullptr, PAIR_RECORDED | OPT_CXX},
    {"--preinclude", nullptr, PAIR_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {"--use_pch", nullptr, PAIR_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {"--define_macro", "-D", SEPARATE_GLUED_RECORDED | OPT_CXX},
    {"--definition_list_file", nullptr, OPT_PAIR | OPT_ARG_SEPARATE | OPT_FILE_VALUE | OPT_CXX},
    {"--template_info_file", nullptr, OPT_PAIR | OPT_ARG_SEPARATE | OPT_FILE_VALUE | OPT_CXX},
    {"--dollar", "-$", NAME_RECORDED | OPT_CXX},
    {"--error_limit", "-e", SEPARATE_GLUED_RECORDED | OPT_CXX},
    {"--exceptions", "-x", reacts(REACT_EXCEPTIONS)},
    {"--gen_c_file_name", "-o", OPT_GLUE | OPT_ARG_SEPARATE | OPT_CXX},
    {"--implicit_include", "-B", NAME_RECORDED | OPT_CXX},
    {"--include_directory", "-I", SEPARATE_GLUED_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {"--instantiate", "-t", OPT_GLUE | OPT_ARG_SEPARATE | reacts(REACT_INSTANTIATE)},
    {"--instantiation_dir", nullptr, OPT_PAIR | OPT_ARG_SEPARATE | reacts(REACT_INST_DIR)},
    {"--output", nullptr, OPT_PAIR | OPT_ARG_SEPARATE | reacts(REACT_OUTPUT)},
    {"--instantiation_file", nullptr, OPT_ARG_SEPARATE | reacts(REACT_INST_FILE)},
    {"--list", "-L", SEPARATE_GLUED_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {"--no_code_gen", "-n", OPT_CXX},
    {"--no_line_commands", "-P", OPT_CXX},
    {"--no_use_before_set_warnings", "-j", NAME_RECORDED | OPT_CXX},
    {"--no_warnings", "-w", NAME_RECORDED | OPT_CXX},
    {"--old_style_preprocessing", nullptr, OPT_CXX},
    // The front end reads the count from its next argument, so it gets the
    // value too, as the other value options do.
    {"--pending_instantiations", nullptr, PAIR_RECORDED | OPT_CXX},
    {"--remarks", "-r", NAME_RECORDED | OPT_CXX},
    {"--signed_chars", "-s", NAME_RECORDED | OPT_CXX},
    {"--strict", "-A", NAME_RECORDED | OPT_CXX},
    {"--strict_warnings", "-a", NAME_RECORDED | OPT_CXX},
    {"--suppress_instantiation_flags", nullptr, OPT_CXX | OPT_ENGINE},
    {"--timing", "-#", NAME_RECORDED | OPT_CXX},
    {"--trace_includes", "-H", NAME_RECORDED | OPT_CXX},
    {"--undefine_macro", "-U", SEPARATE_GLUED_RECORDED | OPT_CXX},
    {"--unsigned_chars", "-u", NAME_RECORDED | OPT_CXX},
    {"--version", "-v", NAME_RECORDED | OPT_CXX},
    {"--xref", "-X", SEPARATE_GLUED_RECORDED | OPT_FILE_VALUE | OPT_CXX},
    {nullptr, nullptr, 0},
};

// ---------------------------------------------------------------------------------
// Options this program adds to the tables it shares with the rest of the
// toolchain. Each name is chosen so that no other row matches it (no row
// with an attached or free value is a prefix of it) and it is the prefix of
// no other row's name, so every other option behaves as it did without it.
//
// --dependency_file <file> (or --dependency_file=<file>): besides compiling,
// write a make rule per source into the file, naming the file the source's
// chain really produces and the headers it reads (engine/dependencies.cpp).
//
// -j<N> (or -j alone: one for every processor): up to N tools at once, the
// compile chains of independent sources side by side, with the output of
// the sequential build (engine/pipeline_schedule.cpp). Not recorded for
// recompilation: it changes nothing a tool receives.
//
// -trace <file>: write the build's timeline, every tool run, into the file
// (engine/trace.cpp). "-t" and "-tmp" take no value and match only
// themselves, so they never take "-trace".

constexpr option_entry engine_added_options[] = {
    {"--dependency_file", nullptr, OPT_ARG_SEPARATE | reacts(REACT_DEPENDENCY_FILE)},
    {"-j", nullptr, reacts(REACT_JOBS)},
    {"-j", nullptr, OPT_ARG_ATTACHED | reacts(REACT_JOBS)},
    {"-trace", nullptr, OPT_ARG_SEPARATE | reacts(REACT_TRACE)},
    {nullptr, nullptr, 0},
};

// ---------------------------------------------------------------------------------
// The groups of the engine's tables in the search list, made when the program
// is compiled and the same for every run. They hold positions, not pointers:
// a static program would otherwise relocate every one of them at its start.
namespace {

template <std::size_t COUNT>
struct table_groups {
    std::array<uint32_t, COUNT> grouped = {};
    std::array<uint32_t, OPTION_GROUPS + 1> group_start = {};
};

template <std::size_t COUNT>
constexpr table_groups<COUNT> groups_of(const option_entry* table) {
    table_groups<COUNT> groups;
    group_option_rows(table, static_cast<uint32_t>(COUNT), groups.grouped.data(),
                      groups.group_start.data());
    return groups;
}

template <std::size_t COUNT>
constexpr option_block block_of(const option_entry* table, const table_groups<COUNT>& groups) {
    return {table, static_cast<uint32_t>(COUNT), groups.grouped.data(), groups.group_start.data()};
}

constexpr std::size_t MAIN_ROW_COUNT = option_rows_in(engine_main_options);
constexpr std::size_t ADDED_ROW_COUNT = option_rows_in(engine_added_options);

constexpr auto pass_groups = groups_of<PASS_OPTION_COUNT>(pass_option_rows.data());
constexpr auto format_groups = groups_of<2 * LOCATOR_FORMAT_COUNT>(format_option_rows.data());
constexpr auto main_groups = groups_of<MAIN_ROW_COUNT>(engine_main_options);
constexpr auto added_groups = groups_of<ADDED_ROW_COUNT>(engine_added_options);

}  // namespace

constexpr option_block engine_pass_block = block_of(pass_option_rows.data(), pass_groups);
constexpr std::array<option_block, 3> engine_own_blocks = {
    block_of(format_option_rows.data(), format_groups),
    block_of(engine_main_options, main_groups),
    block_of(engine_added_options, added_groups),
};
