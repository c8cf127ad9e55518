// engine_init: memory manager, option search list, lists, extension defaults.
#include <new>

#include "engine/engine.h"
#include "engine/lists.h"
#include "engine/message_report.h"
#include "engine/messages.h"
#include "engine/options.h"
#include "support/mmi.h"
#include "support/textfile.h"

namespace {

// The engine's pools: units of 80 bytes (strings and list headers) and of
// 8 bytes.
const mmi_pool_def pool_table[] = {
    {80, 100, 50},
    {8, 50, 50},
};

// Each of these tables ends with a null pointer; only the pointer is handed on, so the length is
// not known otherwise.
const char* const default_cxx_src[] = {".cc", ".cpp", ".cxx", nullptr};
const char* const default_c_src[] = {".c", ".i", nullptr};
const char* const default_pcp_src[] = {".pcp", nullptr};
const char* const default_asm_src[] = {".asm", ".src", ".s", nullptr};
const char* const default_obj_in[] = {".obj", ".o", nullptr};
const char* const default_lib_in[] = {".lib", ".a", nullptr};
const char* const default_abs_in[] = {".out", nullptr};

// A list a target registered stays; the others take the engine's default.
void default_extension(const char* const*& setting, const char* const* fallback) {
    // The setting is a reference, so the default lands in the engine's own field; only null counts
    // as unset, and an empty list stays.
    if (setting == nullptr) setting = fallback;
}

}  // namespace

void engine_init() {
    // Both handlers go in before the first pool is set up, so that running out of memory there
    // ends in msg_fatal, with status 2.
    mmi_set_handler(engine_out_of_memory);
    std::set_new_handler(engine_out_of_new);
    // The count follows the table: its two rows give 2.
    mmi_init(static_cast<int16_t>(sizeof pool_table / sizeof pool_table[0]), pool_table);
    file_set_reporter(engine_file_error);

    build_option_list();
    // Allocated even for the default name, since engine_cleanup frees it with dstring_free.
    if (eng.inst_dir == nullptr) eng.inst_dir = dstring_new("Template.dir");
    engine_create_lists();

    if (hooks.cc_lib_name_func == nullptr) msg_fatal(MSG_CALLBACK_MISSING, "cc_lib_name_func");

    default_extension(eng.ext_cxx_src, default_cxx_src);
    default_extension(eng.ext_c_src, default_c_src);
    default_extension(eng.ext_pcp_src, default_pcp_src);
    default_extension(eng.ext_asm_src, default_asm_src);
    default_extension(eng.ext_obj_in, default_obj_in);
    default_extension(eng.ext_lib_in, default_lib_in);
    default_extension(eng.ext_abs_in, default_abs_in);

    // Called last, so the target's hook finds the lists created and the extension defaults filled
    // in.
    if (hooks.cc_init_func != nullptr) hooks.cc_init_func();
}
