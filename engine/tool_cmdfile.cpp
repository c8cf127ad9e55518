// Running a tool from a command file: the words after the program path go
// into a file created afresh for the run, the tool is started with the
// command-file option, and the file is deleted as soon as the tool ends.
#include <cstdio>
#include <cstring>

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

// Takes the name off the list of command files under way.
void forget_running(const dstring* anchored) {
    int index = strlist_index_of(eng.running_cmdfiles, anchored);
    if (index >= 0) strlist_remove(eng.running_cmdfiles, static_cast<uint32_t>(index));
}

}  // namespace

void tool_write_cmdfile(tool_job* job) {
    // The command file is created together with its name, exclusively, and
    // written through the stream of that creation. It is never opened by
    // name, so nothing planted under the name, a link included, is followed.
    FILE* stream = nullptr;
    job->cmdfile = temp_stream(eng.ext_cmd, &stream);
    // Known to the clean-up from now on, so that a run cut short while the
    // file exists still deletes it.
    job->cmdfile_anchored = anchored_name(job->cmdfile);
    strlist_add(eng.running_cmdfiles, job->cmdfile_anchored);
    temp_registered();

    if (cmdfile_wanted(job->tool_type, job->cmdfile, &job->option, &job->argument)) {
        // The tool would read such a word as other words than it is.
        if (const char* word = tool_unwritable_word(job->command)) {
            std::fclose(stream);
            msg_error(MSG_INVALID_ARGUMENT, word);
        }
        write_words(job->tool_type, stream, job->command);
        file_close(stream);
        job->short_argv[0] = job->argv[0];
        job->short_argv[1] = text_of(job->option);
        job->short_argv[2] = text_of(job->argument);
        job->short_argv[3] = nullptr;
        job->run.argv = job->short_argv;
    } else {
        // The tool takes its words directly; the file made with the name
        // goes before it starts.
        std::fclose(stream);
        tool_remove_cmdfile(job);
        job->run.argv = job->argv;
    }
}

void tool_remove_cmdfile(tool_job* job) {
    if (job->cmdfile_anchored != nullptr) {
        remove_file(dstring_text(job->cmdfile_anchored));
        forget_running(job->cmdfile_anchored);
        release(job->cmdfile_anchored);
    }
    release(job->cmdfile);
    release(job->option);
    release(job->argument);
}
