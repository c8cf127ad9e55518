// M16C argument hooks: the fixed phase words, the memory model, the target's
// own options and controls.
#include <cstring>

#include "engine/classify.h"
#include "engine/engine.h"
#include "engine/messages.h"
#include "target/m16c.h"

void m16c_args_start() {
    // Added before the first argument is read, so they come before every
    // user option.
    add_file(eng.asm_opts, "-e");
    add_file(eng.c_opts, "-e");
    add_file(eng.ic_opts, "-e");
    add_file(eng.lc_opts, "-e");
    add_file(eng.link_opts, "-e");
    add_file(eng.prelink_opts, "-S");
    add_file(eng.dump_opts, "-e1");
}

void m16c_args_done() {
    if (eng.memory_model == nullptr) {
        eng.memory_model = dstring_new("s");
    } else {
        const char* model = dstring_text(eng.memory_model);
        if (std::strcmp(model, "s") != 0 && std::strcmp(model, "l") != 0) {
            msg_error(MSG_INVALID_MODEL, model);
        }
    }
    // Every derived output name follows the -o name.
    if (eng.output_file != nullptr) {
        dstring_free(eng.base_file);
        eng.base_file = dstring_copy(eng.output_file);
    }
}

int m16c_option(const option_entry* entry, const char* value) {
    if (std::strcmp(entry->name, "-C") == 0) {
        // The table routes -C<cpu> to the assembler and the front end; the C
        // compiler of user C sources gets it here.
        dstring* option = dstring_new("-C");
        dstring_add(option, value);
        strlist_add(eng.c_opts, option);
    } else if (std::strcmp(entry->name, "-fptrap") == 0) {
        m16c_fptrap = 1;
    }
    return 0;
}

int m16c_control(const char*) { return 1; }
