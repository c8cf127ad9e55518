// run_tool: one run of one tool, from its program path to its status.
#include "engine/tool.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/tool_internal.h"

int run_tool(int tool_type, const strlist* options, dstring* input, dstring* output, dstring* aux,
             int per_file) {
    dstring* program = tool_path(tool_type);
    // Room for the options and the few words around them from the start:
    // a vector of thousands of options is not grown ten times over.
    strlist* command = strlist_new(strlist_count(options) + 10);
    if (hooks.cc_cmdline_func != nullptr) {
        hooks.cc_cmdline_func(command, tool_type, dstring_text(program), options, input, output,
                              aux);
    } else {
        tool_build_command(command, tool_type, dstring_text(program), options, input, output, aux);
    }
    char** argv = tool_argv(command);

    // With several sources, the first tool of each source's chain names it.
    if (per_file && eng.source_total > 1 && input != nullptr) {
        std::printf("%s:\n", dstring_text(input));
    }
    if (eng.verbose) tool_echo(command);

    int status = eng.dry_run ? 0 : tool_run(tool_type, command, argv);

    tool_argv_free(argv, command);
    strlist_destroy(command, strlist_release_dstring);
    dstring_free(program);
    if (hooks.cc_tool_done_func != nullptr) {
        hooks.cc_tool_done_func(tool_type, input, output, per_file);
    }
    engine_check_interrupt();
    return status;
}
