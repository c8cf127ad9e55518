// compile_chain: one source through the front end, the C compiler and the
// assembler, as far as its kind and the stop options take it, one tool at a
// time; a C++ source's instantiations then compile as chains of their own.
#include "engine/pipeline_chain.h"

#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/exit_status.h"
#include "engine/instantiation.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/options.h"
#include "engine/output_order.h"
#include "engine/products.h"
#include "engine/shared_files.h"
#include "engine/tool.h"
#include "platform/platform.h"
#include "support/mmi.h"
#include "support/path.h"

namespace {

dstring* stage_output(const chain* c, int stops_here, const char* extension) {
    return product_name(c->unnamed, stops_here, c->source, extension);
}

// The tools of the stages; each stage's product is named before its tool
// runs.
tool_job* front_end(chain* c) {
    c->ic = stage_output(c, eng.stop_at_ic, eng.ext_ic);
    // Queued before the tool that writes the file runs, so that a run cut
    // short meanwhile deletes what the tool left.
    if (!eng.keep_temps && !eng.stop_at_ic) register_temp(c->ic, c->temps);
    // Beside an object in another directory, where the front end writes its
    // template information file, every name it is given reaches the same
    // file from there.
    bool beside_object = eng.object_elsewhere_dir != nullptr;
    if (beside_object) c->front_end_options = options_anchored(c->options);
    const strlist* given = beside_object ? c->front_end_options : c->options;
    // Set only for a C++ build with one instantiation per object.
    if (!eng.shared_files.front_ends_in_place) {
        c->own_dir = inst_own_dir_new();
        c->own_options = inst_front_end_words(given, c->own_dir);
    }
    const strlist* options = c->own_options != nullptr ? c->own_options : given;
    if (!beside_object) {
        return tool_prepare(TOOL_CXX, options, c->source, c->ic, nullptr, c->per_file);
    }
    c->front_end_source = absolute_name(name_text(c->source));
    ti_lend_to_front_end(c->source);
    workdir_select(eng.object_elsewhere_dir);
    tool_job* job =
        tool_prepare(TOOL_CXX, options, c->front_end_source, c->ic, nullptr, c->per_file);
    workdir_select(c->work_dir);
    return job;
}

tool_job* c_compiler(chain* c) {
    if (eng.stop_at_src) {
        c->assembly = stage_output(c, 1, eng.ext_src);
    } else if (eng.keep_temps) {
        c->assembly = named_after(c->unnamed, c->source, eng.ext_src);
    } else {
        temp_taken taken = temp_take({.extension = eng.ext_src, .registry = c->temps});
        c->assembly = taken.name;
        c->temp_assembly = taken.registered;
    }
    return c->tool_type == TOOL_CXX
               ? tool_prepare(TOOL_CC, eng.ic_opts, c->ic, c->assembly, nullptr, 0)
               : tool_prepare(TOOL_CC, c->options, c->source, c->assembly, nullptr, c->per_file);
}

tool_job* assembler(chain* c) {
    c->object = stage_output(c, eng.stop_at_obj, eng.ext_obj);
    return c->tool_type == TOOL_ASM
               ? tool_prepare(TOOL_ASM, c->options, c->source, c->object, c->aux, c->per_file)
               : tool_prepare(TOOL_ASM, eng.asm_opts, c->assembly, c->object, c->aux, 0);
}

// The stage after a tool's stage, from the tool's status.
int next_stage(chain* c, int status) {
    c->sum += status;
    switch (c->stage) {
        case STAGE_FRONT_END: {
            if (c->front_end_source != nullptr) ti_take_back(c->source);
            int has_ti = status == STATUS_SUCCESS ? ti_after_front_end(c->source, c->own_dir) : 0;
            c->instantiations = ti_source_instantiations(c->source, has_ti);
            // What the front end wrote into a directory of the chain's own
            // goes with that directory.
            if (c->own_dir == nullptr) inst_queue_intermediates(c->instantiations, c->temps);
            return status == STATUS_SUCCESS && !eng.stop_at_ic ? STAGE_C_COMPILER : STAGE_END;
        }
        case STAGE_C_COMPILER:
            return status == STATUS_SUCCESS && !eng.stop_at_src ? STAGE_ASSEMBLER : STAGE_END;
        default:
            if (status == STATUS_SUCCESS && c->parent != nullptr &&
                c->work_dir == c->parent->own_dir) {
                inst_publish_object(c->work_dir, c->object);
            }
            dstring_free(c->object);
            c->object = nullptr;
            return status == STATUS_SUCCESS && c->tool_type == TOOL_CXX && eng.one_inst_per_obj
                       ? STAGE_INSTANTIATIONS
                       : STAGE_END;
    }
}

// Whether the name is relative to the directory it is used in: no drive or
// server prefix, no separator at its start.
bool is_relative(const char* name) {
    int root_end = 0;
    char* split = path_split_root(name, &root_end);
    if (split == nullptr) msg_fatal(MSG_OUT_OF_MEMORY);
    std::free(split);
    return root_end == 0 && name[0] != '\\' && name[0] != '/';
}

// The directory of the chain's own in which the instantiations that its front
// end wrote in place are compiled, so that their objects can be renamed into
// the instantiation directory. A name relative to the instantiation
// directory is the compiler's input as it stands, so its file moves along;
// one inside a subdirectory of it keeps them all in place (null), as do a
// dry run, which makes nothing, and -tmp, which keeps the files where they
// are.
dstring* compile_dir_in_place(const chain* c) {
    if (eng.dry_run || eng.keep_temps) return nullptr;
    for (uint32_t i = 0; i < strlist_count(c->instantiations); ++i) {
        const char* name =
            name_text(static_cast<const dstring*>(strlist_get(c->instantiations, i)));
        if (is_relative(name) && std::strpbrk(name, "\\/") != nullptr) return nullptr;
    }
    dstring* own_dir = inst_own_dir_new();
    for (uint32_t i = 0; i < strlist_count(c->instantiations); ++i) {
        const char* name =
            name_text(static_cast<const dstring*>(strlist_get(c->instantiations, i)));
        if (!is_relative(name)) continue;
        dstring* ic = derive_name(name, eng.ext_ic, 0);
        dstring* in_place = join_dir(name_text(eng.inst_dir_path), name_text(ic));
        dstring* moved = join_dir(name_text(own_dir), name_text(ic));
        // A missing file stays missing, for the compiler to report.
        plat_replace_file(name_text(in_place), name_text(moved));
        dstring_free(moved);
        dstring_free(in_place);
        dstring_free(ic);
    }
    return own_dir;
}

// Starts the chain of every instantiation, inside the chain's own directory
// (or the instantiation directory); their output comes after the source's
// own, and what the source's chain still writes comes after theirs.
void start_instantiations(chain* c) {
    if (strlist_count(c->instantiations) == 0) return;
    // Compiled elsewhere, the objects would land among the user's files:
    // without the directory the instantiations are left to the pre-linker.
    if (!is_dir(name_text(eng.inst_dir_path))) {
        msg_warning(MSG_INST_DIR_MISSING, name_text(eng.inst_dir_path));
        return;
    }
    c->instantiations_compiled = true;
    // Where the front end wrote them: in place, or in the chain's directory.
    const dstring* written_in = c->own_dir;
    if (c->own_dir == nullptr) c->own_dir = compile_dir_in_place(c);
    out_segment* last = c->output;
    for (uint32_t i = 0; i < strlist_count(c->instantiations); ++i) {
        auto instantiation = static_cast<const dstring*>(strlist_get(c->instantiations, i));
        chain* child = chain_new(TOOL_CC, inst_intermediate_name(instantiation, written_in),
                                 eng.ic_opts, nullptr, 0, true, c, last, c->schedule);
        child->owns_source = true;
        child->work_dir = c->own_dir != nullptr ? c->own_dir : eng.inst_dir_path;
        child->order = c->order + i + 1;
        last = child->output;
        ++c->children_left;
        c->schedule->added(child);
    }
    out_segment* own = c->output;
    c->output = output_open_after(last);
    output_close(own);
    output_select(c->output);
}

// The chain's place among the active chains. Chains end about in the order
// they began, so the search goes from the oldest: it finds an ending chain
// at once, where one from the newest would pass every chain still active.
uint32_t active_place(const chain* c) {
    uint32_t place = 0;
    uint32_t count = strlist_count(eng.active_chains);
    while (place < count && strlist_get(eng.active_chains, place) != c->temps) ++place;
    return place;
}

// The chain's temporary assembly file waits to be deleted until the next
// tool runs: its name is the run's alone. Any other name of the chain may be
// made again by the next one (the same name derived from a source of the
// same name in another directory), so those files go at once. Queued while
// the chain is still known to the clean-up.
void queue_temp_assembly(chain* c) {
    if (c->temp_assembly == nullptr) return;
    int place = strlist_index_of(c->temps, c->temp_assembly);
    if (place < 0) return;
    delete_while_tools_run(c->temp_assembly);
    strlist_remove(c->temps, static_cast<uint32_t>(place));
}

void end_chain(chain* c) {
    // A failing instantiation fails the build like a failing source.
    if (c->parent != nullptr) c->parent->sum += c->sum;
    if (!eng.dry_run) queue_temp_assembly(c);
    c->temp_assembly = nullptr;
    strlist_remove(eng.active_chains, active_place(c));
    // A dry run made none of these files; a name derived in the current
    // directory may well be one of the user's.
    if (eng.dry_run) {
        strlist_destroy(c->temps, strlist_release_dstring);
    } else {
        delete_files(c->temps);
    }
    c->temps = nullptr;
    if (c->own_dir != nullptr) inst_own_dir_done(c->own_dir);
    c->own_dir = nullptr;
    c->state = CHAIN_ENDED;
    output_close(c->output);
    c->output = nullptr;
    c->schedule->ended(c);
}

}  // namespace

chain* chain_new(int tool_type, dstring* source, const strlist* options, dstring* aux, int per_file,
                 bool unnamed, chain* parent, out_segment* after, const chain_schedule* schedule) {
    auto* c = static_cast<chain*>(mmi_alloc(sizeof(chain)));
    *c = chain{};
    c->tool_type = tool_type;
    c->source = source;
    c->options = options;
    c->aux = aux;
    c->per_file = per_file;
    c->unnamed = unnamed;
    c->parent = parent;
    c->schedule = schedule;
    c->output = output_open_after(after);
    c->state = CHAIN_READY;
    c->temps = strlist_new(4);
    // Known to the clean-up until the chain ends: a run cut short deletes
    // the chain's intermediate files too.
    strlist_add(eng.active_chains, c->temps);
    c->stage = tool_type == TOOL_CXX  ? STAGE_FRONT_END
               : tool_type == TOOL_CC ? STAGE_C_COMPILER
                                      : STAGE_ASSEMBLER;
    return c;
}

void chain_advance(chain* c) {
    for (;;) {
        switch (c->stage) {
            case STAGE_FRONT_END:
            case STAGE_C_COMPILER:
            case STAGE_ASSEMBLER: {
                tool_job* job = c->stage == STAGE_FRONT_END    ? front_end(c)
                                : c->stage == STAGE_C_COMPILER ? c_compiler(c)
                                                               : assembler(c);
                if (tool_runner_job(job) != nullptr) {
                    tool_runner_job(job)->owner = c;
                    tool_runner_job(job)->source = name_text(c->source);
                    c->job = job;
                    c->state = CHAIN_RUNNING;
                    return;
                }
                c->stage = next_stage(c, tool_complete(&job, 0));
                break;
            }
            case STAGE_INSTANTIATIONS:
                c->stage = STAGE_INST_FILE;
                start_instantiations(c);
                if (c->children_left > 0) {
                    c->state = CHAIN_WAITING;
                    return;
                }
                break;
            case STAGE_INST_FILE:
                inst_record_objects(c->instantiations_compiled ? c->instantiations : nullptr);
                c->stage = STAGE_END;
                break;
            default:
                end_chain(c);
                return;
        }
    }
}

void chain_tool_ended(chain* c, int raw_status) {
    // Its tool has ended: a stop from here on (an interrupt seen once the
    // job is released) has no tool of this chain to pass it to.
    c->state = CHAIN_READY;
    int status = tool_complete(&c->job, raw_status);
    if (status == TOOL_START_AGAIN) {
        c->start_again = true;
        return;
    }
    c->stage = next_stage(c, status);
}

void chain_free(chain* c) {
    if (c->job != nullptr) tool_abandon(c->job);
    if (c->owns_source) dstring_free(c->source);
    dstring_free(c->front_end_source);
    if (c->front_end_options != nullptr) {
        strlist_destroy(c->front_end_options, strlist_release_dstring);
    }
    dstring_free(c->ic);
    dstring_free(c->assembly);
    dstring_free(c->object);
    if (c->instantiations != nullptr) strlist_destroy(c->instantiations, strlist_release_dstring);
    // A chain cut short: its directory is the clean-up's (shared_files.h).
    dstring_free(c->own_dir);
    if (c->own_options != nullptr) strlist_destroy(c->own_options, strlist_release_dstring);
    mmi_free(c, sizeof(chain));
}

void chain_enter(chain* c) {
    output_select(c != nullptr ? c->output : nullptr);
    workdir_select(c != nullptr ? c->work_dir : nullptr);
}
