// The build's output in the order of the sequential build.
//
// While compile chains run side by side, each writes into a segment of its
// own: its file-name line, its -v echo, velk's messages about it and what its
// tools wrote to standard output and error. Segments stand in the order of
// the sequential build; the first one still open writes straight through
// (it is live), the others keep what they get until every segment before
// them has been written. With no segment selected, output goes straight out.
#pragma once

#include <cstddef>
#include <cstdio>

struct out_segment;

// A new segment placed right after `after` (null: at the end). Live when no
// segment stands before it.
out_segment* output_open_after(out_segment* after);
// The segment takes no more output. When it is the first, it is released and
// the segments after it are written, up to the next one still open.
void output_close(out_segment* segment);
// Whether the segment's output goes straight out now.
bool output_is_live(const out_segment* segment);
// Whether `first` stands before `second` (false for the same segment).
bool output_precedes(const out_segment* first, const out_segment* second);

// The segment that velk's own output goes to from now on; null: straight out.
void output_select(out_segment* segment);
out_segment* output_selected();

// velk's own text for stdout or stderr, to the selected segment.
void output_text(FILE* stream, const char* text);
void output_char(FILE* stream, char character);
// Bytes a tool wrote, written unchanged (plat_write_raw), to the segment.
void output_raw(out_segment* segment, FILE* stream, const char* data, std::size_t size);

// A run that ends early: every segment up to and including `last` (all of
// them for null) is written in order, the others are dropped, and all are
// released.
void output_finish(const out_segment* last);
