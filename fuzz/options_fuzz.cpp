// Fuzz target for the engine's argument reading: option processing and input
// classification, with the M16C target registered as the program entry does
// it and a fresh engine for every input.
//
// Input: the arguments after the program name, one per line.
//
// msg_error and msg_fatal end the run through engine_exit, whose exit hook
// brings control back here. Besides not crashing: a run ends either normally
// or with status 1; after a normal end the base file and the model are set,
// the model reaches the compilers last, every file list holds only the words
// given (objects derived from sources aside) and every source has its
// object; and a second run of the same input gives the same result, so that
// nothing a run leaves in the process changes the next one.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/arguments.h"
#include "engine/classify.h"
#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/main_flow.h"
#include "engine/tool_kinds.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "target/m16c.h"

namespace {

std::jmp_buf exit_point;
int exit_status = 0;

[[noreturn]] void leave_run(int status) {
    exit_status = status;
    std::longjmp(exit_point, 1);
}

void start_engine() {
    engine_reset();
    hooks = engine_hooks{};
    m16c_register();
    engine_init();
}

// The text settings argument reading may fill.
dstring* engine_state::*const text_settings[] = {
    &engine_state::memory_model, &engine_state::output_file, &engine_state::base_file,
    &engine_state::inst_dir,     &engine_state::inst_file,   &engine_state::dependency_file,
};

std::string text_of(dstring* ds) {
    return ds != nullptr ? dstring_text(ds) : "(none)";
}

std::vector<std::string> texts(const strlist* list) {
    std::vector<std::string> result;
    for (uint32_t i = 0; i < strlist_count(list); ++i) {
        auto* element = static_cast<dstring*>(strlist_get(list, i));
        FUZZ_CHECK(element != nullptr, "list element %u is missing", i);
        const char* text = dstring_text(element);
        FUZZ_CHECK(std::strlen(text) == static_cast<std::size_t>(dstring_length(element)),
                   "list element \"%s\" has a wrong length", text);
        result.push_back(text);
    }
    return result;
}

strlist* engine_state::*const file_lists[] = {
    &engine_state::cxx_files, &engine_state::c_files,   &engine_state::ic_files,
    &engine_state::pcp_files, &engine_state::asm_files, &engine_state::out_files,
    &engine_state::abs_files,
};

// The lists a run fills besides the tool kinds' option lists.
strlist* engine_state::*const input_lists[] = {
    &engine_state::cxx_files, &engine_state::c_files,   &engine_state::ic_files,
    &engine_state::pcp_files, &engine_state::asm_files, &engine_state::obj_files,
    &engine_state::lib_files, &engine_state::out_files, &engine_state::abs_files,
};

bool ends_in_object(const std::string& name) {
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".obj") == 0;
}

void check_normal_end(const std::vector<std::string>& words) {
    FUZZ_CHECK(eng.base_file != nullptr, "a run without an input file ended normally");
    std::string model = text_of(eng.memory_model);
    FUZZ_CHECK(model == "s" || model == "l", "memory model \"%s\" accepted", model.c_str());
    for (const tool_kind& kind : tool_kinds) {
        if (!kind.takes_memory_model) continue;
        for_each_list(kind, [&](auto list) {
            std::vector<std::string> options = texts(eng.*list);
            FUZZ_CHECK(!options.empty() && options.back() == "-M" + model,
                       "the model is not the last compiler option");
        });
    }
    FUZZ_CHECK(eng.dsc_count <= 1, "%d description files taken", eng.dsc_count);

    const std::set<std::string> given(words.begin(), words.end());
    std::size_t sources = 0;
    for (strlist* engine_state::*list : file_lists) {
        for (const std::string& name : texts(eng.*list)) {
            FUZZ_CHECK(given.count(name) == 1, "file list holds \"%s\", never given", name.c_str());
        }
    }
    for (strlist* list : {eng.cxx_files, eng.c_files, eng.ic_files, eng.pcp_files, eng.asm_files}) {
        sources += strlist_count(list);
    }
    std::size_t derived = 0;
    for (const std::string& name : texts(eng.obj_files)) {
        if (given.count(name) == 1) continue;
        FUZZ_CHECK(ends_in_object(name) && name.find_first_of("\\/:") == std::string::npos,
                   "object \"%s\" is neither given nor derived", name.c_str());
        ++derived;
    }
    FUZZ_CHECK(derived <= sources && strlist_count(eng.obj_files) >= sources,
               "%zu sources, %u objects", sources, strlist_count(eng.obj_files));
}

// Everything a run decided, as one text.
std::string fingerprint() {
    std::string print = "status " + std::to_string(exit_status);
    if (exit_status != 0) return print;
    auto add_list = [&](strlist* engine_state::*list) {
        print += '|';
        for (const std::string& text : texts(eng.*list)) print += text + '\n';
    };
    for (strlist* engine_state::*list : input_lists) add_list(list);
    for (const tool_kind& kind : tool_kinds) for_each_list(kind, add_list);
    add_list(&engine_state::recompile_opts);
    for (dstring* engine_state::*setting : text_settings) print += '|' + text_of(eng.*setting);
    for (int setting : {eng.abs_list,
                        eng.lc_format,
                        eng.stop_at_ic,
                        eng.stop_at_src,
                        eng.stop_at_obj,
                        eng.stop_at_link,
                        eng.force_cxx,
                        eng.force_c,
                        eng.force_munch,
                        eng.force_prelink,
                        eng.cxx_exceptions,
                        eng.cxx_warnings,
                        eng.preprocess_mode,
                        eng.error_files,
                        eng.make_map,
                        eng.lib_variant_s,
                        eng.std_libs,
                        eng.keep_temps,
                        eng.verbose,
                        eng.dry_run,
                        eng.auto_instantiate,
                        eng.remove_inst_flags,
                        eng.inst_dir_given,
                        eng.instantiate_given,
                        eng.one_inst_per_obj,
                        eng.list_object_files,
                        eng.prelink_local_only,
                        eng.prelink_copy_if_nonlocal,
                        eng.ti_count,
                        eng.dsc_count,
                        m16c_fptrap}) {
        print += ' ' + std::to_string(setting);
    }
    return print;
}

// One run of the engine's argument reading over the words; the result's
// fingerprint.
std::string run_once(std::vector<std::string> words) {
    std::vector<char*> vector;
    std::string program = "velk";
    vector.push_back(program.data());
    for (std::string& word : words) vector.push_back(word.data());
    vector.push_back(nullptr);

    start_engine();
    exit_status = 0;
    if (setjmp(exit_point) == 0) {
        arguments_prepare(static_cast<int>(vector.size()) - 1, vector.data());
        classify_inputs();
        check_normal_end(words);
    } else {
        FUZZ_CHECK(exit_status == 1, "argument reading ended with status %d", exit_status);
    }
    std::string print = fingerprint();
    engine_reset();
    return print;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The arguments come from the input only.
    plat_setenv("VELKOPT", "");
    set_engine_exit_hook(leave_run);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> words = fuzz_split(data, size, '\n', size + 1);
    // Words stop at a NUL byte, as arguments of a process do.
    for (std::string& word : words) word.resize(std::strlen(word.c_str()));
    fuzz_in_scratch in_scratch;
    std::string first = run_once(words);
    std::string second = run_once(words);
    FUZZ_CHECK(first == second, "a second run of the same arguments came out differently");
    return 0;
}
