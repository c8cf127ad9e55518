// The message line and the three reporting operations.
#include "engine/messages.h"

#include <cstdarg>
#include <cstdio>

#include "engine/engine.h"
#include "engine/message_report.h"
#include "engine/output_order.h"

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
    leave_if_stopped();
    va_list arguments;
    va_start(arguments, id);
    report_line('F', id, arguments);
    va_end(arguments);
    engine_exit(2);
}

void msg_error(int id, ...) {
    leave_if_stopped();
    va_list arguments;
    va_start(arguments, id);
    report_line('E', id, arguments);
    va_end(arguments);
    engine_exit(1);
}

void msg_warning(int id, ...) {
    va_list arguments;
    va_start(arguments, id);
    report_line('W', id, arguments);
    va_end(arguments);
}
