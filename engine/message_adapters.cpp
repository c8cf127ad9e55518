// Adapters that turn the failures of the support modules into engine
// messages: the command-file reader, the memory manager, the text files.
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "engine/message_report.h"
#include "engine/messages.h"
#include "startup/argfile.h"
#include "support/path.h"
#include "support/textfile.h"

void report_argfile_error(int kind, const char* name) {
    // Reading standard input at the prompt ends early when a stop signal
    // comes: that is the stop, not a read error.
    engine_check_interrupt();
    const char* given = name != nullptr ? name : "<unknown>";
    int id = 0;
    switch (kind) {
        case ARGFILE_ERR_OPEN:
        case ARGFILE_ERR_NO_FILE:
            msg_error(MSG_CANNOT_READ, given);
        case ARGFILE_ERR_MEMORY:
            msg_error(MSG_ARGFILE_NO_MEMORY);
        case ARGFILE_ERR_QUOTE:
            id = MSG_MISSING_QUOTE;
            break;
        case ARGFILE_ERR_READ:
            id = MSG_ARGFILE_READ_ERROR;
            break;
        case ARGFILE_ERR_NESTING:
            id = MSG_NESTED_TOO_DEEP;
            break;
        default:
            // An argument that was too long has been cut; reading goes on.
            return;
    }
    char* absolute = name != nullptr ? full_path(name) : nullptr;
    msg_report('E', id, absolute != nullptr ? absolute : given);
    std::free(absolute);
    engine_exit(1);
}

void engine_out_of_memory(int) {
    // The clean-up deletes its files without taking memory; what else it
    // does (listing a directory tree) goes on as far as it can, and an
    // allocation that fails there is given up.
    if (engine_cleanup_started()) {
        std::set_new_handler(nullptr);
        return;
    }
    msg_fatal(MSG_OUT_OF_MEMORY);
}

void engine_out_of_new() {
    engine_out_of_memory(1);
}

void engine_file_error(int error, const char* name) {
    switch (error) {
        case FILE_ERR_OPEN_READ:
            msg_error(MSG_CANNOT_READ, name);
        case FILE_ERR_OPEN_WRITE:
            msg_error(MSG_CANNOT_WRITE, name);
        default:
            msg_error(MSG_CLOSE_ERROR);
    }
}
