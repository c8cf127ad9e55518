// The message table, the message line and the reporting operations, and the
// adapters that turn the failures of the support modules (the command-file
// reader, the memory manager, the text files) into engine messages.
#include "engine/messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "engine/exit.h"
#include "engine/exit_status.h"
#include "engine/output_order.h"
#include "startup/argfile.h"
#include "support/path.h"
#include "support/textfile.h"

// ---- the table -------------------------------------------------------------------
// The engine's message texts by number. Rows that nothing raises stay, so
// that every number keeps its text.
const message_row message_table[] = {
    {1, "out of memory"},
    {3, "callback function not initialized: %s"},
    {4, "unknown absolute type: target needs to set ext_lc_out"},
    {5, "out of environment space"},
    {7, "cannot execute command: %s"},
    {8, "cannot open file for reading: %s"},
    {9, "cannot open file for writing: %s"},
    {10, "file write error"},
    {11, "file read error"},
    {12, "missing quote in command file: %s"},
    {13, "command files nested too deep: %s"},
    {14, "invalid control: %s"},
    {15, "invalid argument: %s"},
    {16, "unhandled input file: %s"},
    {17, "missing input file(18, s)"},
    {18, "instantiation directory doesn't exist: %s"},
    {19, "cannot create instantiation directory: %s"},
    {20, "cannot determine current directory"},
    {21, "missing argument for option: %s"},
    {22, "unrecognized command line option: %s"},
    {23, "cannot find temporary directory"},
    {24, "error while closing file"},
    {25, "read error in command file: %s"},
    {26, "out of memory"},
    {27, "unhandled private option: %s"},
    {28, "multiple %s files ignored: %s"},
    {29, "-o option ignored for multiple source files"},
    {30, "invalid memory model: %s"},
    {31, "output would overwrite input file: %s"},
    {32, "name make cannot read, dependency rule left out: %s"},
    {0, nullptr},
};

// ---- the message line ------------------------------------------------------------

namespace {

constexpr int MESSAGE_BUFFER_SIZE = 1024;

// One line is assembled here; the run is single-threaded and the interrupt
// handler prints nothing, so reports never overlap.
char message_buffer[MESSAGE_BUFFER_SIZE];

const char* message_text(int id) {
    for (const message_row* row = message_table; row->text != nullptr; ++row) {
        if (row->number == id) return row->text;
    }
    return "";
}

void report_line(char message_class, int id, va_list arguments) {
    // Room for the newline and the terminator is kept back, so that a header
    // and text too long for the buffer are cut, never written past its end.
    constexpr int text_room = MESSAGE_BUFFER_SIZE - 1;
    int used = std::snprintf(message_buffer, text_room, "%s: %c %03d: ", "velk", message_class, id);
    if (used < 0) used = 0;
    if (used < text_room - 1) {
        int added = std::vsnprintf(message_buffer + used, static_cast<size_t>(text_room - used),
                                   message_text(id), arguments);
        if (added > 0) used += added;
    }
    if (used > text_room - 1) used = text_room - 1;
    message_buffer[used] = '\n';
    message_buffer[used + 1] = '\0';
    // Written as it stands: a "%" in a substituted name is not a format.
    output_text(stderr, message_buffer);
}

// A failure while a stop signal is pending (a read or write cut short by
// it) is the stop's doing: the run ends as stopped, without a message.
void leave_if_stopped() {
    engine_check_interrupt();
}

}  // namespace

void msg_report(char message_class, int id, ...) {
    va_list arguments;
    va_start(arguments, id);
    report_line(message_class, id, arguments);
    va_end(arguments);
}

void msg_fatal(int id, ...) {
    // Out of memory takes its own course: memory may fail again while it is
    // reported and on the way out.
    if (id == MSG_OUT_OF_MEMORY) engine_out_of_memory(1);
    leave_if_stopped();
    va_list arguments;
    va_start(arguments, id);
    report_line('F', id, arguments);
    va_end(arguments);
    engine_exit(STATUS_FATAL);
}

void msg_error(int id, ...) {
    leave_if_stopped();
    va_list arguments;
    va_start(arguments, id);
    report_line('E', id, arguments);
    va_end(arguments);
    engine_exit(STATUS_FAILED);
}

void msg_warning(int id, ...) {
    va_list arguments;
    va_start(arguments, id);
    report_line('W', id, arguments);
    va_end(arguments);
}

// ---- adapters for the support modules --------------------------------------------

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
    engine_exit(STATUS_FAILED);
}

void engine_out_of_memory(int) {
    // The clean-up deletes its files without taking memory; what else it
    // does (listing a directory tree) goes on as far as it can, and an
    // allocation that fails there is given up.
    if (engine_cleanup_started()) {
        std::set_new_handler(nullptr);
        return;
    }
    switch (eng.memory_failure) {
        case MEMORY_FINE:
            eng.memory_failure = MEMORY_REPORTING;
            break;
        case MEMORY_REPORTING:
            // Keeping the report for its place in the output took memory as
            // well: it goes straight out instead.
            output_select(nullptr);
            break;
        default:
            // Every allocation may fail from now on (a process limit): the
            // way out says no more and ends without waiting for the compile
            // chains before the stop.
            eng.memory_failure = MEMORY_FAILED_AGAIN;
            engine_exit(STATUS_FATAL);
    }
    leave_if_stopped();
    msg_report('F', MSG_OUT_OF_MEMORY);
    eng.memory_failure = MEMORY_REPORTED;
    engine_exit(STATUS_FATAL);
}

void engine_out_of_new() {
    engine_out_of_memory(1);
}

void engine_file_error(int error, const char* name) {
    // A stream refused for want of memory (its record or its buffer) is the
    // failure to get memory it is.
    if (error != FILE_ERR_CLOSE && errno == ENOMEM) engine_out_of_memory(1);
    switch (error) {
        case FILE_ERR_OPEN_READ:
            msg_error(MSG_CANNOT_READ, name);
        case FILE_ERR_OPEN_WRITE:
            msg_error(MSG_CANNOT_WRITE, name);
        default:
            msg_error(MSG_CLOSE_ERROR);
    }
}
