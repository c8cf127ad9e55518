// Adding an option to a tool list, and recording it for the recompilation
// command without repeats.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/options.h"

void add_tool_option(strlist* list, const option_entry* row, const char* value) {
    dstring* word = dstring_new(row->replacement ? row->replacement : row->name);
    if (row->flags & OPT_GLUE) {
        dstring_add(word, value);
        strlist_add(list, word);
    } else if (row->flags & OPT_PAIR) {
        strlist_add(list, word);
        strlist_add(list, dstring_new(value));
    } else {
        strlist_add(list, word);
    }
}

namespace {

std::string_view text_of(const dstring* ds) {
    return std::string_view(ds->start, static_cast<size_t>(ds->end - ds->start));
}

// The index of the first element of recompile_opts with each text
// (engine.h). Other parts of the engine append to the list as well, so each
// use first takes in the elements added since the last one; a different or
// shorter list starts the index afresh. Copies in a hash map of strings were
// a third of the time of an option on the way to the recompilation record,
// and most of its memory.
constexpr size_t FIRST_SLOTS = 64;

uint32_t text_hash(std::string_view text) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

uint32_t slot_hash(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
uint32_t slot_position(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }

// The slot of the first element with the text, or the empty slot where it
// would go.
uint64_t& find_slot(recompile_index& index, std::string_view text, uint32_t hash) {
    const size_t mask = index.slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        uint64_t& slot = index.slots[i];
        if (slot == 0) return slot;
        if (slot_hash(slot) != hash) continue;
        const auto* element =
            static_cast<const dstring*>(strlist_get(index.list, slot_position(slot)));
        if (element && text_of(element) == text) return slot;
    }
}

void grow(recompile_index& index) {
    std::vector<uint64_t> old = std::move(index.slots);
    index.slots.assign(old.empty() ? FIRST_SLOTS : 2 * old.size(), 0);
    const size_t mask = index.slots.size() - 1;
    for (uint64_t slot : old) {
        if (slot == 0) continue;
        size_t i = slot_hash(slot) & mask;
        while (index.slots[i] != 0) i = (i + 1) & mask;
        index.slots[i] = slot;
    }
}

void take_in(recompile_index& index, uint32_t position) {
    const auto* element = static_cast<const dstring*>(strlist_get(index.list, position));
    if (!element) return;
    if (2 * (index.used + 1) > index.slots.size()) grow(index);
    const std::string_view text = text_of(element);
    const uint32_t hash = text_hash(text);
    uint64_t& slot = find_slot(index, text, hash);
    if (slot != 0) return;  // an earlier element holds the text
    slot = static_cast<uint64_t>(hash) << 32 | (static_cast<uint64_t>(position) + 1);
    ++index.used;
}

recompile_index& current_index() {
    recompile_index& index = eng.recompile_seen;
    const strlist* list = eng.recompile_opts;
    if (list != index.list || strlist_count(list) < index.indexed) {
        index.slots.clear();
        index.used = 0;
        index.list = list;
        index.indexed = 0;
    }
    for (; index.indexed < strlist_count(list); ++index.indexed) take_in(index, index.indexed);
    return index;
}

// The index of the first element equal to the text, or -1.
int64_t first_equal(recompile_index& index, std::string_view text) {
    if (index.used == 0) return -1;
    const uint64_t slot = find_slot(index, text, text_hash(text));
    return slot != 0 ? static_cast<int64_t>(slot_position(slot)) : -1;
}

bool element_equals(uint32_t at, const char* value) {
    const auto* element = static_cast<const dstring*>(strlist_get(eng.recompile_opts, at));
    return element && text_of(element) == value;
}

}  // namespace

void add_recompile_option(const option_entry* row, const char* value) {
    // The word is looked up before it is made: an option that several rows
    // route (-D reaches the C compiler, the assembler and the front end) is
    // a repeat for all rows but the first, and is then never built. The
    // scratch texts keep their room from call to call.
    recompile_index& seen = eng.recompile_seen;
    std::string& word = seen.word;
    std::string& last_word = seen.last_word;
    const strlist*& last_list = seen.last_list;
    uint32_t& last_count = seen.last_count;
    word = row->name;
    const uint32_t form = row->flags & OPT_ARG_MASK;
    if (form & OPT_ARG_ATTACHED) word += value;  // attached or either

    // A word without a separate value is in the record after any call with
    // it; the same word again, with nothing added since, has nothing to do.
    const bool repeats_last = form != OPT_ARG_SEPARATE && last_list == eng.recompile_opts &&
                              last_count == strlist_count(eng.recompile_opts) && word == last_word;
    if (form != OPT_ARG_SEPARATE) {
        last_word = word;
        last_list = eng.recompile_opts;
    }
    if (repeats_last) return;
    const int64_t at = first_equal(current_index(), word);
    if (form == OPT_ARG_SEPARATE) {
        // Only the value after the first occurrence of the name counts.
        if (at >= 0 && element_equals(static_cast<uint32_t>(at) + 1, value)) return;
        strlist_add(eng.recompile_opts, dstring_new(word.c_str()));
        strlist_add(eng.recompile_opts, dstring_new(value));
    } else if (at < 0) {
        strlist_add(eng.recompile_opts, dstring_new(word.c_str()));
    }
    last_count = strlist_count(eng.recompile_opts);
}
