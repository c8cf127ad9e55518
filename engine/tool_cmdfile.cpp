// Running a tool from a command file: the words after the program path go
// into a file created afresh for the run, the tool is started with the
// command-file option, and the file is deleted as soon as the tool ends.
#include <cstdio>

#include "engine/engine.h"
#include "engine/names.h"
#include "engine/pipeline_workdir.h"
#include "engine/tool.h"
#include "engine/tool_internal.h"
#include "engine/tool_new_file.h"
#include "support/path.h"
#include "support/textfile.h"

namespace {

// Whether the tool reads a command file, and with which option and argument.
int cmdfile_wanted(int tool_type, dstring* cmdfile, dstring** option, dstring** argument) {
    if (hooks.cc_cmdfile_opt_func != nullptr) {
        return hooks.cc_cmdfile_opt_func(tool_type, cmdfile, option, argument);
    }
    *option = dstring_new("-f");
    *argument = dstring_copy(cmdfile);
    return 1;
}

void write_words(int tool_type, FILE* stream, const strlist* command) {
    for (uint32_t i = 1; i < strlist_count(command); ++i) {
        const char* word = dstring_text(static_cast<dstring*>(strlist_get(command, i)));
        if (hooks.cc_cmdfile_write_func != nullptr) {
            hooks.cc_cmdfile_write_func(tool_type, stream, word);
        } else {
            file_write_arg(stream, word, 1);
        }
    }
}

char* text_of(dstring* word) {
    return word != nullptr ? dstring_text(word) : const_cast<char*>("");
}

void release(dstring*& name) {
    dstring_free(name);
    name = nullptr;
}

}  // namespace

int tool_run(int tool_type, strlist* command, char** argv) {
    dstring* cmdfile = nullptr;
    dstring* option = nullptr;
    dstring* argument = nullptr;
    FILE* stream = nullptr;
    int status = 0;
    for (;;) {
        cmdfile = temp_file(eng.ext_cmd);
        if (!cmdfile_wanted(tool_type, cmdfile, &option, &argument)) {
            status = spawn_tool(argv, 1);
            break;
        }
        stream = open_new_file(cmdfile);
        if (stream != nullptr) break;
        // Someone took the name meanwhile: ask again with the next one.
        release(cmdfile);
        release(option);
        release(argument);
    }

    if (stream != nullptr) {
        // Known to the clean-up from now on, so that a run cut short while
        // the file exists still deletes it.
        eng.running_cmdfile = anchored_name(cmdfile);
        write_words(tool_type, stream, command);
        file_close(stream);
        char* short_argv[] = {argv[0], text_of(option), text_of(argument), nullptr};
        status = spawn_tool(short_argv, 1);
        remove_file(dstring_text(eng.running_cmdfile));
        release(eng.running_cmdfile);
    }
    release(cmdfile);
    release(option);
    release(argument);
    return status;
}
