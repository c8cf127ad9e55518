// Running a tool from a command file: the words after the program path go
// into a file created afresh for the run, the tool is started with the
// command-file option, and the file is deleted as soon as the tool ends.
#include <cstdio>

#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/names.h"
#include "engine/pipeline_workdir.h"
#include "engine/tool.h"
#include "engine/tool_internal.h"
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
        tool_write_word(tool_type, stream, dstring_text(static_cast<dstring*>(strlist_get(command, i))));
    }
}

char* text_of(dstring* word) {
    return word != nullptr ? dstring_text(word) : const_cast<char*>("");
}

void release(dstring*& name) {
    dstring_free(name);
    name = nullptr;
}

// Deletes the command file of the run and forgets it.
void remove_running_cmdfile() {
    remove_file(dstring_text(eng.running_cmdfile));
    release(eng.running_cmdfile);
}

}  // namespace

int tool_run(int tool_type, strlist* command, char** argv) {
    // The command file is created together with its name, exclusively, and
    // written through the stream of that creation. It is never opened by
    // name, so nothing planted under the name, a link included, is followed.
    FILE* stream = nullptr;
    dstring* cmdfile = temp_stream(eng.ext_cmd, &stream);
    // Known to the clean-up from now on, so that a run cut short while the
    // file exists still deletes it.
    eng.running_cmdfile = anchored_name(cmdfile);

    dstring* option = nullptr;
    dstring* argument = nullptr;
    int status = 0;
    if (cmdfile_wanted(tool_type, cmdfile, &option, &argument)) {
        // The tool would read such a word as other words than it is.
        if (const char* word = tool_unwritable_word(command)) {
            std::fclose(stream);
            msg_error(MSG_INVALID_ARGUMENT, word);
        }
        write_words(tool_type, stream, command);
        file_close(stream);
        char* short_argv[] = {argv[0], text_of(option), text_of(argument), nullptr};
        status = spawn_tool(short_argv, 1);
        remove_running_cmdfile();
    } else {
        // The tool takes its words directly; the file made with the name
        // goes before it starts.
        std::fclose(stream);
        remove_running_cmdfile();
        status = spawn_tool(argv, 1);
    }
    release(cmdfile);
    release(option);
    release(argument);
    return status;
}
