// The trace file: one complete event per tool run, written as each ends,
// into a file that builds running at once share.
#include "engine/trace.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/messages.h"
#include "platform/platform.h"

namespace {

// The length of the UTF-8 sequence at text, 0 when it is not a valid one.
// Overlong forms, surrogates and code points beyond U+10FFFF are not valid.
int utf8_length(const unsigned char* text) {
    unsigned char lead = text[0], next = text[1];
    int length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4) return 0;
    if ((lead == 0xe0 && next < 0xa0) || (lead == 0xed && next > 0x9f) ||
        (lead == 0xf0 && next < 0x90) || (lead == 0xf4 && next > 0x8f)) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xc0) != 0x80) return 0;
    }
    return length;
}

// The text as a JSON string. File names need not be UTF-8 (a Windows code
// page); a byte that begins no valid sequence stands for its code point.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = bytes[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else if (int length = c >= 0x80 ? utf8_length(bytes + i) : 0; length > 0) {
            out.append(text, i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
            continue;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
        ++i;
    }
    return out + "\"";
}

// Whether the file holds a whole trace as velk writes it: "[" and a newline
// first, a newline, "]" and a newline last.
bool holds_whole_trace(FILE* stream, long size) {
    char head[2], tail[3];
    return size >= 5 && std::fseek(stream, 0, SEEK_SET) == 0 &&
           std::fread(head, 1, sizeof head, stream) == sizeof head &&
           std::fseek(stream, size - 3, SEEK_SET) == 0 &&
           std::fread(tail, 1, sizeof tail, stream) == sizeof tail &&
           std::memcmp(head, "[\n", 2) == 0 && std::memcmp(tail, "\n]\n", 3) == 0;
}

std::string process_id() {
    return std::to_string(eng.trace.process);
}

// The viewers' name for this build's process: velk and the file the build
// names its outputs after.
std::string process_event() {
    std::string name = "velk";
    // Appended in place: g++ 12 at -O3 warns (-Wrestrict) falsely about
    // " " + std::string.
    if (eng.base_file != nullptr) name.append(" ").append(dstring_text(eng.base_file));
    return "{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":" + process_id() +
           ",\"args\":{\"name\":" + json_string(name) + "}}";
}

// Where a stream stands (a pipe has no positions).
constexpr long AT_THE_END = -1;

void write_at(long position, const std::string& text) {
    FILE* stream = eng.trace.stream;
    if (stream == nullptr ||
        (position != AT_THE_END && std::fseek(stream, position, SEEK_SET) != 0) ||
        std::fwrite(text.data(), 1, text.size(), stream) != text.size()) {
        eng.trace.failed = true;
    }
}

// One step on the shared file, under its lock: the events go where the
// closing bracket was, and the array is closed again.
void add_to_shared_file(const std::string& events, bool with_process) {
    // Refused only when a stop signal ends the wait: the run is ending.
    if (plat_lock_take(eng.trace.lock, 1, 1) != 0) return;
    FILE* stream = eng.trace.stream;
    long size = std::fseek(stream, 0, SEEK_END) == 0 ? std::ftell(stream) : -1;
    if (holds_whole_trace(stream, size)) {
        write_at(size - 3, ",\n" + events + "\n]\n");
    } else {
        // Started afresh: emptied in place, a link still followed. This
        // build's process comes first, whatever step this is.
        std::fclose(stream);
        eng.trace.stream = plat_open_update_stream(eng.trace.file_name.c_str(), 1);
        if (eng.trace.stream != nullptr) std::setvbuf(eng.trace.stream, nullptr, _IONBF, 0);
        write_at(0, "[\n" + (with_process ? "" : process_event() + ",\n") + events + "\n]\n");
    }
    plat_lock_release(eng.trace.lock);
}

// Events, one a line, each written as soon as known: what has ended is in
// the file, however the build ends.
void write_events(const std::string& events, bool with_process = false) {
    if (eng.trace.lock != nullptr) {
        add_to_shared_file(events, with_process);
        return;
    }
    // A stream: the array begins with the process.
    write_at(AT_THE_END, (with_process ? "[\n" : ",\n") + events);
}

// The viewers' names for a lane, and the lanes' order.
std::string lane_events(int lane) {
    std::string id = std::to_string(lane);
    return "{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":" + process_id() + ",\"tid\":" + id +
           ",\"args\":{\"name\":\"lane " + id + "\"}},\n" +
           "{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":" + process_id() +
           ",\"tid\":" + id + ",\"args\":{\"sort_index\":" + id + "}}";
}

// A text field: its JSON string, or null when there is none.
std::string json_text(const char* text) {
    return text != nullptr ? json_string(text) : "null";
}

// Opens the file. A device or a pipe (as the status tells, or the stream
// once open: the null device of Windows) is a stream written through; any
// other name is a file of its own, shared with other builds.
void open_trace_file(const char* name) {
    bool special = plat_file_status(name) == PLAT_OTHER;
    if (!special && (eng.trace.lock = plat_lock_open(name)) == nullptr) {
        msg_error(MSG_CANNOT_WRITE, name);
    }
    eng.trace.stream = special ? plat_open_stream(name, "wb") : plat_open_update_stream(name, 0);
    if (eng.trace.stream == nullptr) msg_error(MSG_CANNOT_WRITE, name);
    // Every step is written through at once.
    std::setvbuf(eng.trace.stream, nullptr, _IONBF, 0);
    if (!special && !plat_stream_is_regular(eng.trace.stream)) {
        plat_lock_close(eng.trace.lock);
        eng.trace.lock = nullptr;
    }
}

}  // namespace

void trace_set_file(const char* name) {
    if (eng.trace.file_name.empty() && name != nullptr) eng.trace.file_name = name;
}

void trace_open() {
    if (eng.trace.file_name.empty() || eng.trace.stream != nullptr) return;
    eng.trace.process = plat_process_id();
    eng.trace.failed = false;
    open_trace_file(eng.trace.file_name.c_str());
    write_events(process_event(), true);
}

void trace_tool_run(const trace_run* run) {
    if (eng.trace.stream == nullptr || run->lane < 1) return;
    auto lane = static_cast<std::size_t>(run->lane);
    if (lane >= eng.trace.lane_named.size()) eng.trace.lane_named.resize(lane + 1);
    std::string events;
    if (!eng.trace.lane_named[lane]) {
        events = lane_events(run->lane) + ",\n";
        eng.trace.lane_named[lane] = true;
    }
    std::string id = std::to_string(run->lane);
    std::string tool = json_text(run->tool);
    events += "{\"name\":" + tool +
              ",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":" + std::to_string(run->start_us) +
              ",\"dur\":" + std::to_string(run->end_us - run->start_us) +
              ",\"pid\":" + process_id() + ",\"tid\":" + id + ",\"args\":{\"tool\":" + tool +
              ",\"source\":" + json_text(run->source) + ",\"input\":" + json_text(run->input) +
              ",\"status\":" + std::to_string(run->status) + ",\"lane\":" + id + "}}";
    write_events(events);
}

void trace_slots_lowered(int slots) {
    if (eng.trace.stream == nullptr) return;
    write_events("{\"name\":\"slots lowered\",\"cat\":\"runner\",\"ph\":\"i\",\"s\":\"p\",\"ts\":" +
                 std::to_string(plat_monotonic_us()) + ",\"pid\":" + process_id() +
                 ",\"tid\":1,\"args\":{\"slots\":" + std::to_string(slots) +
                 ",\"reason\":\"file descriptors\"}}");
}

void trace_close() {
    eng.trace.file_name.clear();
    if (eng.trace.stream != nullptr) {
        if (eng.trace.lock == nullptr) write_at(AT_THE_END, "\n]\n");
        if (std::ferror(eng.trace.stream) != 0 || std::fclose(eng.trace.stream) != 0) {
            eng.trace.failed = true;
        }
    }
    plat_lock_close(eng.trace.lock);
    eng.trace.stream = nullptr;
    eng.trace.lock = nullptr;
    eng.trace.lane_named.clear();
    if (eng.trace.failed) {
        eng.trace.failed = false;
        msg_warning(MSG_WRITE_ERROR);
    }
}
