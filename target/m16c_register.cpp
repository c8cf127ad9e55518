// Registers the M16C target description into the engine's hook slots and
// settings.
#include "engine/engine.h"
#include "startup/argfile.h"
#include "target/m16c.h"

void m16c_register() {
    set_cc_option_tables(m16c_option_table, nullptr);
    set_cc_usage_func(m16c_usage);
    set_cc_progname_func(m16c_progname);
    set_cc_target_name_func(m16c_target_name);
    set_cc_lib_name_func(m16c_lib_name);
    set_cc_cmdline_func(m16c_cmdline);
    set_cc_option_func(m16c_option);
    set_cc_control_func(m16c_control);
    set_cc_args_start_func(m16c_args_start);
    set_cc_args_done_func(m16c_args_done);
    set_cc_cmdfile_opt_func(m16c_cmdfile_opt);
    set_cc_cmdfile_write_func(m16c_cmdfile_write);
    argfile_set_filter(m16c_argfile_filter);
    eng.ext_dump = ".pr";
    eng.ext_lc_out = ".abs";
    // A locator map file is made unless -nomap is given.
    eng.make_map = 1;
}
