// The engine's own reaction to the option rows that carry OPT_ENGINE.
#include <cstring>

#include "engine/messages.h"
#include "engine/options.h"
#include "engine/trace.h"
#include "platform/platform.h"

namespace {

using setting = int engine_state::*;

// Options that only set a setting. An option that sets two has two rows.
struct switch_row {
    const char* name;
    setting field;
    int value;
};

constexpr switch_row kSwitches[] = {
    {"-al", &engine_state::abs_list, 1},
    {"-c", &engine_state::stop_at_obj, 1},
    {"-cc", &engine_state::stop_at_ic, 1},
    {"-cs", &engine_state::stop_at_src, 1},
    {"-cl", &engine_state::stop_at_link, 1},
    {"-cm", &engine_state::force_munch, 1},
    {"-cp", &engine_state::force_prelink, 1},
    {"-c++", &engine_state::force_cxx, 1},
    {"-noc++", &engine_state::force_c, 1},
    {"-nolib", &engine_state::std_libs, 0},
    {"-nomap", &engine_state::make_map, 0},
    {"-f0", &engine_state::lc_format, LC_TIOF},
    {"-tiof", &engine_state::lc_format, LC_TIOF},
    {"-f1", &engine_state::lc_format, LC_IEEE},
    {"-ieee", &engine_state::lc_format, LC_IEEE},
    {"-f2", &engine_state::lc_format, LC_SREC},
    {"-srec", &engine_state::lc_format, LC_SREC},
    {"-f3", &engine_state::lc_format, LC_IHEX},
    {"-ihex", &engine_state::lc_format, LC_IHEX},
    {"-tmp", &engine_state::keep_temps, 1},
    {"-v", &engine_state::verbose, 1},
    {"-v0", &engine_state::verbose, 1},
    {"-v0", &engine_state::dry_run, 1},
    {"-wc++", &engine_state::cxx_warnings, 1},
    {"-err", &engine_state::error_files, 1},
    {"--remove_instantiation_flags", &engine_state::remove_inst_flags, 1},
    {"--list_object_files", &engine_state::list_object_files, 1},
    {"--list_object_files", &engine_state::force_prelink, 1},
    {"--prelink_local_only", &engine_state::prelink_local_only, 1},
    {"--prelink_copy_if_nonlocal", &engine_state::prelink_copy_if_nonlocal, 1},
    {"--preprocess", &engine_state::preprocess_mode, PP_ONLY},
    {"--dependencies", &engine_state::preprocess_mode, PP_ONLY | PP_MAKE_DEPS},
};

// Options of which only the first occurrence counts; for the pairs, the
// first occurrence of either option of the pair. The option also reaches the
// C++ front end when `to_cxx` is set, and is recorded for recompilation.
struct first_only_row {
    const char* name;
    setting seen;
    setting field;
    int value;
    bool to_cxx;
};

constexpr first_only_row kFirstOnly[] = {
    {"--auto_instantiation", &engine_state::auto_inst_seen, &engine_state::auto_instantiate, 1,
     true},
    {"--no_auto_instantiation", &engine_state::auto_inst_seen, &engine_state::auto_instantiate, 0,
     true},
    {"--one_instantiation_per_object", &engine_state::one_inst_seen,
     &engine_state::one_inst_per_obj, 1, false},
    {"--no_one_instantiation_per_object", &engine_state::one_inst_seen,
     &engine_state::one_inst_per_obj, 0, false},
    {"--exceptions", &engine_state::exceptions_seen, &engine_state::cxx_exceptions, 1, true},
    {"--no_exceptions", &engine_state::exceptions_seen, &engine_state::cxx_exceptions, 0, true},
    {"--instantiate", &engine_state::instantiate_given, &engine_state::instantiate_given, 1, true},
};

bool is(const option_entry* row, const char* name) {
    return std::strcmp(row->name, name) == 0;
}

// A text setting taken from its first occurrence only.
void take_once(dstring*& slot, const char* value) {
    if (!slot) slot = dstring_new(value);
}

void preprocess_only(const char* letters) {
    eng.preprocess_mode = PP_ONLY;
    for (const char* letter = letters; *letter; ++letter) {
        if (*letter == 'l') {
            eng.preprocess_mode |= PP_LINES;
        } else if (*letter == 'm') {
            eng.preprocess_mode |= PP_MAKE_DEPS;
        } else {
            msg_error(MSG_UNRECOGNIZED_OPTION, "-E");
        }
    }
}

// The largest -j taken as it is; a larger count runs this many tools, as
// more at once would only exhaust the system's processes and descriptors.
constexpr int MOST_JOBS = 256;

// -j alone: one tool for every processor; -jN: N tools. Every occurrence
// must be well formed; only the first counts, as for the other settings
// taken once. An attached value follows the row's name inside the argument
// itself, so the option as given is reported without a copy (a copy would
// be left unreleased when the message ends the run).
void set_jobs(const option_entry* row, const char* count) {
    int jobs = 0;
    if (!*count) {
        jobs = plat_processor_count();
    } else {
        bool digits_only = true;
        for (const char* digit = count; *digit; ++digit) {
            if (*digit < '0' || *digit > '9') {
                digits_only = false;
                break;
            }
            // Counted no further than just past the largest.
            if (jobs <= MOST_JOBS) jobs = jobs * 10 + (*digit - '0');
        }
        if (!digits_only || jobs == 0) {
            msg_error(MSG_UNRECOGNIZED_OPTION, count - std::strlen(row->name));
        }
    }
    if (eng.jobs_seen) return;
    eng.jobs = jobs > MOST_JOBS ? MOST_JOBS : jobs;
    eng.jobs_seen = 1;
}

// The options whose effect depends on their value; false for any other.
bool valued_option(const option_entry* row, const char* value) {
    if (is(row, "-E")) {
        preprocess_only(value);
    } else if (is(row, "-F")) {
        if (!*value) eng.lib_variant_s = 1;
    } else if (is(row, "-M")) {
        // "-M" alone asks for the map file; with a letter it names the model.
        if (*value) {
            take_once(eng.memory_model, value);
        } else {
            eng.make_map = 1;
        }
    } else if (is(row, "-l")) {
        add_tool_option(eng.lib_files, row, value);
    } else if (is(row, "-o") || is(row, "--output")) {
        take_once(eng.output_file, value);
    } else if (is(row, "--instantiation_dir")) {
        if (!eng.inst_dir_given) {
            dstring_free(eng.inst_dir);  // the default "Template.dir"
            eng.inst_dir = dstring_new(value);
            eng.inst_dir_given = 1;
        }
    } else if (is(row, "-j")) {
        set_jobs(row, value);
    } else if (is(row, "-trace")) {
        trace_set_file(value);
    } else if (is(row, "--instantiation_file")) {
        take_once(eng.inst_file, value);
    } else if (is(row, "--dependency_file")) {
        take_once(eng.dependency_file, value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

void engine_option(const option_entry* row, const char* value) {
    if (valued_option(row, value)) return;
    for (const first_only_row& option : kFirstOnly) {
        if (!is(row, option.name)) continue;
        if (eng.*option.seen) return;
        eng.*option.seen = 1;
        eng.*option.field = option.value;
        if (option.to_cxx) add_tool_option(eng.cxx_opts, row, value);
        add_recompile_option(row, value);
        return;
    }
    for (const switch_row& option : kSwitches) {
        if (is(row, option.name)) eng.*option.field = option.value;
    }
}
