// The trace file: one complete event per tool run, written as each ends.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/trace.h"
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

void write_event(const std::string& event) {
    std::fputs(",\n", eng.trace.stream);
    std::fputs(event.c_str(), eng.trace.stream);
    // Flushed at once: what has ended is in the file, however the build ends.
    std::fflush(eng.trace.stream);
}

// The viewers' names for the process and for a lane, and the lanes' order.
void write_lane_name(int lane) {
    std::string id = std::to_string(lane);
    write_event("{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":1,\"tid\":" + id +
                ",\"args\":{\"name\":\"lane " + id + "\"}}");
    write_event("{\"name\":\"thread_sort_index\",\"ph\":\"M\",\"pid\":1,\"tid\":" + id +
                ",\"args\":{\"sort_index\":" + id + "}}");
}

// A text field: its JSON string, or null when there is none.
std::string json_text(const char* text) {
    return text != nullptr ? json_string(text) : "null";
}

}  // namespace

void trace_set_file(const char* name) {
    if (eng.trace.file_name.empty() && name != nullptr) eng.trace.file_name = name;
}

void trace_open() {
    if (eng.trace.file_name.empty() || eng.trace.stream != nullptr) return;
    const char* name = eng.trace.file_name.c_str();
    // A file or a link of that name goes; a directory stays, and the
    // creation fails on it.
    plat_file_kind existing = plat_entry_status(name);
    if (existing == PLAT_REGULAR || existing == PLAT_OTHER) plat_delete_file(name);
    eng.trace.stream = plat_create_stream(name);
    if (eng.trace.stream == nullptr) msg_error(MSG_CANNOT_WRITE, name);
    eng.trace.origin_us = plat_monotonic_us();
    std::fputs("[\n{\"name\":\"process_name\",\"ph\":\"M\",\"pid\":1,\"args\":{\"name\":\"velk\"}}",
               eng.trace.stream);
    std::fflush(eng.trace.stream);
}

void trace_tool_run(const trace_run* run) {
    if (eng.trace.stream == nullptr || run->lane < 1) return;
    auto lane = static_cast<std::size_t>(run->lane);
    if (lane >= eng.trace.lane_named.size()) eng.trace.lane_named.resize(lane + 1);
    if (!eng.trace.lane_named[lane]) {
        write_lane_name(run->lane);
        eng.trace.lane_named[lane] = true;
    }
    std::string id = std::to_string(run->lane);
    std::string tool = json_text(run->tool);
    write_event("{\"name\":" + tool + ",\"cat\":\"tool\",\"ph\":\"X\",\"ts\":" +
                std::to_string(run->start_us - eng.trace.origin_us) +
                ",\"dur\":" + std::to_string(run->end_us - run->start_us) +
                ",\"pid\":1,\"tid\":" + id + ",\"args\":{\"tool\":" + tool +
                ",\"source\":" + json_text(run->source) + ",\"input\":" + json_text(run->input) +
                ",\"status\":" + std::to_string(run->status) + ",\"lane\":" + id + "}}");
}

void trace_close() {
    eng.trace.file_name.clear();
    if (eng.trace.stream == nullptr) return;
    std::fputs("\n]\n", eng.trace.stream);
    bool written = std::ferror(eng.trace.stream) == 0;
    written = std::fclose(eng.trace.stream) == 0 && written;
    eng.trace.stream = nullptr;
    eng.trace.lane_named.clear();
    if (!written) msg_warning(MSG_WRITE_ERROR);
}
