// Growable byte string with one owner, allocated through the memory manager.
#pragma once

#include <cstdint>

struct dstring {
    char* start;        // first byte of the buffer
    char* end;          // just past the last character
    uint32_t capacity;  // size of the buffer; length < capacity always
    // Size of the string's first buffer, which lies right after the record,
    // in the record's block; a grown string's buffer is a block of its own.
    uint32_t first_capacity;
};

dstring* dstring_alloc(int capacity);
dstring* dstring_new(const char* text);
int dstring_free(dstring* ds);
dstring* dstring_copy(const dstring* ds);
int dstring_set(dstring* ds, const char* text);
int dstring_assign(dstring* ds, const dstring* other);
int dstring_clear(dstring* ds);
int dstring_reserve(dstring* ds, uint32_t n);
int dstring_add_char(dstring* ds, char ch);
int dstring_add(dstring* ds, const char* text);
int dstring_add_int(dstring* ds, int32_t value);
int dstring_add_ds(dstring* ds, const dstring* other);
int dstring_add_bytes(dstring* ds, const void* bytes, uint32_t n);
char* dstring_text(dstring* ds);
int dstring_length(const dstring* ds);
int dstring_set_length(dstring* ds, int n);
