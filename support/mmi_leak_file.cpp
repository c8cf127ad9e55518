// The leak file: the bitmap's capacity and its words as 32-bit little-endian
// values, written at the end of a traced run and read at the start of the
// next one.
#include "platform/platform.h"
#include "support/mmi_state.h"

namespace {

int write_u32(FILE* out, uint32_t value) {
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return std::fwrite(bytes, 1, 4, out) == 4 ? 0 : -1;
}

int read_u32(FILE* in, uint32_t* value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, in) != 4) return -1;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return 0;
}

// Reads the bitmap words that follow the capacity; the number read.
uint32_t read_bitmap(FILE* in) {
    uint32_t words = mmi_state.leak_capacity / MMI_FLAGS_PER_WORD;
    uint32_t i = 0;
    while (i < words && read_u32(in, &mmi_state.leak_bitmap[i]) == 0) ++i;
    return i;
}

}  // namespace

void mmi_leak_read(const char* name) {
    if (!mmi_tracing_may_start()) return;
    FILE* in = plat_open_stream(name, "r");
    if (!in) {
        std::fputs("**** Cannot open leak file ****\n", stderr);
        return;
    }
    uint32_t capacity = 0;
    bool ok = read_u32(in, &capacity) == 0 && mmi_bitmap_replace(capacity) == 0 && read_bitmap(in) > 0;
    if (!ok) {
        std::fputs("**** Error reading leak file ****\n", stderr);
        // A capacity that could not be used keeps the record the tracer had,
        // or gives it a fresh one.
        if (!mmi_state.leak_bitmap) mmi_bitmap_replace(MMI_INITIAL_LEAK_CAPACITY);
    }
    if (mmi_state.leak_bitmap) mmi_state.tracing = 1;
    std::fclose(in);
}

void mmi_leak_write(const char* name) {
    if (!mmi_state.tracing || !mmi_state.leak_bitmap) return;
    FILE* out = plat_open_stream(name, "w");
    if (!out) {
        std::fputs("**** Cannot write leak file ****\n", stderr);
        return;
    }
    uint32_t words = mmi_state.leak_capacity / MMI_FLAGS_PER_WORD;
    uint32_t i = 0;
    if (write_u32(out, mmi_state.leak_capacity) == 0)
        while (i < words && write_u32(out, mmi_state.leak_bitmap[i]) == 0) ++i;
    if (std::fclose(out) != 0 || i < words) std::fputs("**** Error writing leak file ****\n", stderr);
}
