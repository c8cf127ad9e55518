// Growable array of element pointers. A list never releases its elements;
// its holder does (strlist_destroy with a release function).
#pragma once

#include <cstddef>
#include <cstdint>

struct strlist {
    uint32_t capacity;  // slots allocated
    uint32_t count;     // slots in use
    void** slots;       // null while capacity is 0
    // The slots strlist_new asked for lie right after the record, in the
    // record's block; slots that growth moves to are a block of their own.
    uint32_t first_capacity;
};

typedef void (*strlist_release_fn)(void* element);
typedef void* (*strlist_transform_fn)(void* element);
typedef int (*strlist_match_fn)(const void* element, const void* key);
typedef void (*strlist_visit_fn)(void* element);
typedef int (*strlist_compare_fn)(const void* a, const void* b);
typedef int (*array_compare_fn)(const void* a, const void* b);

strlist* strlist_new(uint32_t capacity);
int strlist_free(strlist* list);
int strlist_destroy(strlist* list, strlist_release_fn release);
int strlist_put(strlist* list, uint32_t index, void* element);
int strlist_add(strlist* list, void* element);
int strlist_insert(strlist* list, uint32_t index, void* element);
int strlist_remove(strlist* list, uint32_t index);
int strlist_delete(strlist* list, uint32_t index, strlist_release_fn release);
void* strlist_get(const strlist* list, uint32_t index);
uint32_t strlist_count(const strlist* list);
int strlist_grow(strlist* list, int delta);
int strlist_set_capacity(strlist* list, uint32_t n);
int strlist_clear(strlist* list);
int strlist_copy(strlist* dst, const strlist* src, strlist_transform_fn transform);
int strlist_copy_compact(strlist* dst, const strlist* src, strlist_transform_fn transform);
int strlist_index_of(const strlist* list, const void* element);
int strlist_find(const strlist* list, const void* key, strlist_match_fn compare);
void strlist_for_each(const strlist* list, strlist_visit_fn visit);
void strlist_sort(strlist* list, strlist_compare_fn compare);
void array_sort(void* base, uint32_t n, std::size_t element_size, array_compare_fn compare);

// Release function for lists of dstrings (adapts dstring_free).
void strlist_release_dstring(void* element);
