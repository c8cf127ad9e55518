// Segments of output kept in the order of the sequential build.
#include "engine/output_order.h"

#include <string>
#include <vector>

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

// The segments not yet written, in order; the first one is live.
out_segment* first_segment = nullptr;
out_segment* last_segment = nullptr;
out_segment* selected = nullptr;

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

// The conditional expressions pick the link to patch: a neighbour's, or the list's own end pointer
// when there is no neighbour. Pieces still held are dropped unwritten.
void unlink_segment(out_segment* segment) {
    (segment->previous != nullptr ? segment->previous->next : first_segment) = segment->next;
    (segment->next != nullptr ? segment->next->previous : last_segment) = segment->previous;
    // Otherwise emit would go on to use a deleted segment.
    if (selected == segment) selected = nullptr;
    delete segment;
}

// Writes what the new first segment kept and releases the closed ones at
// the front.
void write_from_front() {
    while (first_segment != nullptr) {
        for (const piece& each : first_segment->pieces) write_piece(each);
        first_segment->pieces.clear();
        // An open segment stays at the front, now live; its kept pieces had to go out first,
        // because its later output bypasses them.
        if (!first_segment->closed) return;
        unlink_segment(first_segment);
    }
}

void emit(FILE* stream, const char* data, std::size_t size) {
    if (selected == nullptr || selected == first_segment) {
        std::fwrite(data, 1, size, stream);
    } else {
        keep(selected, stream, false, data, size);
    }
}

}  // namespace

out_segment* output_open_after(out_segment* after) {
    auto* segment = new out_segment{after, nullptr, false, {}};
    // With a null argument the segment goes behind the current last one; in an empty list that is
    // null too, and it becomes the first.
    if (after == nullptr) {
        segment->previous = last_segment;
    }
    out_segment* following = segment->previous != nullptr ? segment->previous->next : first_segment;
    segment->next = following;
    (segment->previous != nullptr ? segment->previous->next : first_segment) = segment;
    (following != nullptr ? following->previous : last_segment) = segment;
    return segment;
}

void output_close(out_segment* segment) {
    segment->closed = true;
    // A segment closed further back stays in the list with its pieces until write_from_front
    // reaches it. The first one has nothing kept, since its output went straight out.
    if (segment == first_segment) {
        unlink_segment(segment);
        write_from_front();
    }
}

bool output_is_live(const out_segment* segment) {
    return segment == nullptr || segment == first_segment;
}

bool output_precedes(const out_segment* first, const out_segment* second) {
    // Starting behind the first segment makes equal arguments give false.
    for (const out_segment* each = first != nullptr ? first->next : nullptr; each != nullptr;
         each = each->next) {
        if (each == second) return true;
    }
    return false;
}

void output_select(out_segment* segment) { selected = segment; }

out_segment* output_selected() { return selected; }

void output_text(FILE* stream, const char* text) { emit(stream, text, std::char_traits<char>::length(text)); }

void output_char(FILE* stream, char character) { emit(stream, &character, 1); }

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
    while (first_segment != nullptr) {
        if (writing) {
            for (const piece& each : first_segment->pieces) write_piece(each);
        }
        // Cleared only after the pieces of `last` are written, so that segment is included; a null
        // `last` matches no segment and everything is written.
        if (first_segment == last) writing = false;
        unlink_segment(first_segment);
    }
    selected = nullptr;
}
