// The hook registry: each slot is filled only through its set_ operation.
#include "engine/engine.h"

// Holds the callbacks and option tables through which a control program adapts the engine. Each
// setter overwrites its slot and calls nothing, so a later call replaces the earlier one and null
// empties the slot. The link and pre-link phases read the slots when they run, so these must be
// filled beforehand.
engine_hooks hooks;

void set_cc_progname_func(cc_progname_fn f) { hooks.cc_progname_func = f; }
// add_target_libs calls this slot without a null test, so it must be set before standard libraries
// are linked.
void set_cc_lib_name_func(cc_lib_name_fn f) { hooks.cc_lib_name_func = f; }
void set_cc_args_start_func(cc_args_fn f) { hooks.cc_args_start_func = f; }
void set_cc_args_done_func(cc_args_fn f) { hooks.cc_args_done_func = f; }
void set_cc_control_func(cc_control_fn f) { hooks.cc_control_func = f; }
void set_cc_input_file_func(cc_input_file_fn f) { hooks.cc_input_file_func = f; }
void set_cc_option_func(cc_option_fn f) { hooks.cc_option_func = f; }
// Both tables change together: a null second drops an earlier one. Only the pointers are kept, so
// the tables must outlive their use.
void set_cc_option_tables(const option_entry* first, const option_entry* second) {
    hooks.cc_option_table = first;
    hooks.cc_option_table2 = second;
}
void set_cc_target_name_func(cc_target_name_fn f) { hooks.cc_target_name_func = f; }
void set_cc_lib_dir_func(cc_kept_text_fn f) { hooks.cc_lib_dir_func = f; }
void set_cc_link_undef_func(cc_kept_text_fn f) { hooks.cc_link_undef_func = f; }
void set_cc_incr_link_func(cc_incr_link_fn f) { hooks.cc_incr_link_func = f; }
void set_cc_lc_default_func(cc_lc_default_fn f) { hooks.cc_lc_default_func = f; }
void set_cc_cmdline_func(cc_cmdline_fn f) { hooks.cc_cmdline_func = f; }
void set_cc_input_args_func(cc_input_args_fn f) { hooks.cc_input_args_func = f; }
void set_cc_cmdfile_opt_func(cc_cmdfile_opt_fn f) { hooks.cc_cmdfile_opt_func = f; }
void set_cc_cmdfile_write_func(cc_cmdfile_write_fn f) { hooks.cc_cmdfile_write_func = f; }
void set_cc_tool_done_func(cc_tool_done_fn f) { hooks.cc_tool_done_func = f; }
void set_cc_init_func(cc_init_fn f) { hooks.cc_init_func = f; }
void set_cc_usage_func(cc_usage_fn f) { hooks.cc_usage_func = f; }
