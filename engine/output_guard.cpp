// A build never writes over a file the user gave it as an input: `velk -c
// -o a.c a.c` would put an object where the source was. Before any tool
// runs, every file the run is to write under a name of the user's is
// compared with every input file, by its text and by file identity, so that
// the same file reached by another spelling (./a.c, a link) counts as well:
// the tools' products, the files velk writes itself (the dependency file,
// the trace, the instantiation file, the headers of template information
// files) and the locator's map. Files made under temporary names are never
// the user's and are left out.
#include "engine/output_guard.h"

#include <set>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/link.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/products.h"
#include "platform/platform.h"

namespace {

using file_identity = std::pair<unsigned long long, unsigned long long>;

// The inputs by their texts, and by their identities once an output
// exists: in a clean build no output does, and no input is looked at.
struct input_set {
    std::set<std::string> texts;
    std::set<file_identity> identities;
    bool identified = false;
};

bool identity_of(const char* name, file_identity* identity) {
    plat_file_id id;
    if (plat_file_identity(name, &id) != 0) return false;
    *identity = {id.volume, id.index};
    return true;
}

const char* input_name(uint32_t i) {
    return name_text(static_cast<dstring*>(strlist_get(eng.input_files, i)));
}

input_set given_inputs() {
    input_set inputs;
    for (uint32_t i = 0; i < strlist_count(eng.input_files); ++i)
        inputs.texts.insert(input_name(i));
    return inputs;
}

void identify_inputs(input_set& inputs) {
    if (inputs.identified) return;
    for (uint32_t i = 0; i < strlist_count(eng.input_files); ++i) {
        file_identity identity;
        if (identity_of(input_name(i), &identity)) inputs.identities.insert(identity);
    }
    inputs.identified = true;
}

bool is_input(input_set& inputs, name_presence& presence, const char* name) {
    if (inputs.texts.count(name) != 0) return true;
    file_identity identity;
    if (!presence_may_exist(presence, name) || !identity_of(name, &identity)) return false;
    identify_inputs(inputs);
    return inputs.identities.count(identity) != 0;
}

void add_name(strlist* outputs, const dstring* name) {
    if (name != nullptr) strlist_add(outputs, dstring_copy(name));
}

// A C++ source's template information file, which the front end writes
// (velk puts its header in front of it under automatic instantiation), and
// the instantiation file, which lists the objects of the instantiations once
// a C++ source is assembled.
void add_cxx_records(const strlist* sources, strlist* outputs) {
    if (strlist_count(sources) == 0) return;
    for (uint32_t i = 0; i < strlist_count(sources); ++i) {
        auto source = static_cast<const dstring*>(strlist_get(sources, i));
        strlist_add(outputs, source_file_name(name_text(source), eng.ext_ti));
    }
    bool assembled = !eng.stop_at_ic && !eng.stop_at_src;
    if (eng.one_inst_per_obj && assembled) add_name(outputs, eng.inst_file);
}

// The files of the run's sources, group by group as run_phases compiles
// them, or preprocesses them under -E; the dependency file that lists them.
void add_source_products(strlist* outputs) {
    if (eng.preprocess_mode != 0) {
        for (const strlist* sources : {eng.cxx_files, eng.c_files}) {
            for (uint32_t i = 0; i < strlist_count(sources); ++i) {
                auto source = static_cast<const dstring*>(strlist_get(sources, i));
                strlist_add(outputs, derive_name(name_text(source), eng.ext_pp_out, 1));
            }
        }
        return;
    }
    for (const source_group& g : compiled_groups()) {
        const strlist* sources = eng.*g.sources;
        for (uint32_t i = 0; i < strlist_count(sources); ++i) {
            chain_named_files(g.tool_type, static_cast<const dstring*>(strlist_get(sources, i)),
                              outputs);
        }
        if (g.tool_type == TOOL_CXX) add_cxx_records(sources, outputs);
    }
    add_name(outputs, eng.dependency_file);
}

// The linked file when it keeps a name of the user's and something is
// linked, the located file and the map the locator writes beside it.
void add_link_products(strlist* outputs) {
    bool links = !eng.stop_at_ic && !eng.stop_at_src && (!eng.stop_at_obj || eng.force_prelink) &&
                 eng.preprocess_mode == 0;
    if (!links) return;
    if ((eng.stop_at_link || eng.keep_temps) && link_has_inputs()) {
        strlist_add(outputs, link_output_name());
    }
    if (eng.stop_at_link) return;
    dstring* located = located_name();
    if (eng.make_map || eng.abs_list) {
        strlist_add(outputs, derive_name(name_text(located), eng.ext_map, 0));
    }
    strlist_add(outputs, located);
}

}  // namespace

void refuse_overwriting_inputs() {
    strlist* outputs = strlist_new(strlist_count(eng.input_files) + 4);
    add_source_products(outputs);
    add_link_products(outputs);
    if (!eng.trace.file_name.empty()) list_add_word(outputs, eng.trace.file_name.c_str());
    input_set inputs = given_inputs();
    name_presence presence = presence_for(strlist_count(outputs));
    for (uint32_t i = 0; i < strlist_count(outputs); ++i) {
        const char* output = name_text(static_cast<dstring*>(strlist_get(outputs, i)));
        if (is_input(inputs, presence, output)) msg_error(MSG_OUTPUT_IS_INPUT, output);
    }
    strlist_destroy(outputs, strlist_release_dstring);
}
