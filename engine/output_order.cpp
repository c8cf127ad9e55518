// Segments of output kept in the order of the sequential build.
#include "engine/output_order.h"

#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/platform.h"

namespace {

// One piece of a segment's output: velk's text or a tool's bytes, for one
// stream. Consecutive pieces of one kind are joined.
struct piece {
    FILE* stream;
    // Chooses the writer when the piece is replayed: plat_write_raw for a tool's bytes, fwrite for
    // velk's text.
    bool raw;
    std::string bytes;
};

}  // namespace

// A node of a doubly linked list that owns its kept pieces; unlink_segment deletes it, so a
// pointer to it must not be used after that.
struct out_segment {
    out_segment* previous;
    out_segment* next;
    bool closed;
    std::vector<piece> pieces;
};

namespace {

void write_piece(const piece& each) {
    if (each.raw) {
        plat_write_raw(each.stream, each.bytes.data(), each.bytes.size());
    } else {
        std::fwrite(each.bytes.data(), 1, each.bytes.size(), each.stream);
    }
}

// Appends to the last piece only when stream and kind both match, so the order across streams
// survives. Text "a" and "b" for stdout, then raw "c", leave two pieces: "ab" and "c".
void keep(out_segment* segment, FILE* stream, bool raw, const char* data, std::size_t size) {
    if (segment->pieces.empty() || segment->pieces.back().stream != stream ||
        segment->pieces.back().raw != raw) {
        segment->pieces.push_back(piece{stream, raw, std::string()});
    }
    segment->pieces.back().bytes.append(data, size);
}

void unlink_segment(out_segment* segment) {
    (segment->previous != nullptr ? segment->previous->next : eng.output.first) = segment->next;
    (segment->next != nullptr ? segment->next->previous : eng.output.last) = segment->previous;
    if (eng.output.selected == segment) eng.output.selected = nullptr;
    delete segment;
}

// Writes what the new first segment kept and releases the closed ones at
// the front.
void write_from_front() {
    while (eng.output.first != nullptr) {
        for (const piece& each : eng.output.first->pieces) write_piece(each);
        eng.output.first->pieces.clear();
        if (!eng.output.first->closed) return;
        unlink_segment(eng.output.first);
    }
}

void emit(FILE* stream, const char* data, std::size_t size) {
    if (eng.output.selected == nullptr || eng.output.selected == eng.output.first) {
        std::fwrite(data, 1, size, stream);
    } else {
        keep(eng.output.selected, stream, false, data, size);
    }
}

}  // namespace

out_segment* output_open_after(out_segment* after) {
    auto* segment = new out_segment{after, nullptr, false, {}};
    if (after == nullptr) {
        segment->previous = eng.output.last;
    }
    out_segment* following =
        segment->previous != nullptr ? segment->previous->next : eng.output.first;
    segment->next = following;
    (segment->previous != nullptr ? segment->previous->next : eng.output.first) = segment;
    (following != nullptr ? following->previous : eng.output.last) = segment;
    return segment;
}

void output_close(out_segment* segment) {
    segment->closed = true;
    if (segment == eng.output.first) {
        unlink_segment(segment);
        write_from_front();
    }
}

bool output_is_live(const out_segment* segment) {
    return segment == nullptr || segment == eng.output.first;
}

bool output_precedes(const out_segment* first, const out_segment* second) {
    // Starting behind the first segment makes equal arguments give false.
    for (const out_segment* each = first != nullptr ? first->next : nullptr; each != nullptr;
         each = each->next) {
        if (each == second) return true;
    }
    return false;
}

void output_select(out_segment* segment) {
    eng.output.selected = segment;
}

out_segment* output_selected() {
    return eng.output.selected;
}

void output_text(FILE* stream, const char* text) {
    emit(stream, text, std::char_traits<char>::length(text));
}

void output_char(FILE* stream, char character) {
    emit(stream, &character, 1);
}

void output_raw(out_segment* segment, FILE* stream, const char* data, std::size_t size) {
    if (size == 0) return;
    if (output_is_live(segment)) {
        plat_write_raw(stream, data, size);
    } else {
        keep(segment, stream, true, data, size);
    }
}

void output_finish(const out_segment* last) {
    bool writing = true;
    while (eng.output.first != nullptr) {
        if (writing) {
            for (const piece& each : eng.output.first->pieces) write_piece(each);
        }
        if (eng.output.first == last) writing = false;
        unlink_segment(eng.output.first);
    }
    eng.output.selected = nullptr;
}
