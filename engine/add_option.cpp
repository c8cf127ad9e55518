// Adding an option to a tool list, and recording it for the recompilation
// command without repeats.
#include <string>
#include <string_view>
#include <unordered_map>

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

// The index of the first element of recompile_opts with each text, so that
// the duplicate checks stay constant-time however many options are given.
// Other parts of the engine append to the list as well, so each use first
// takes in the elements added since the last one; a different or shorter
// list (a new run's) starts the index afresh.
struct recompile_index {
    const strlist* list = nullptr;
    uint32_t indexed = 0;
    std::unordered_map<std::string, uint32_t> first;
};

recompile_index& current_index() {
    static recompile_index index;
    const strlist* list = eng.recompile_opts;
    if (list != index.list || strlist_count(list) < index.indexed) {
        index.first.clear();
        index.list = list;
        index.indexed = 0;
    }
    for (; index.indexed < strlist_count(list); ++index.indexed) {
        const auto* element = static_cast<const dstring*>(strlist_get(list, index.indexed));
        if (element) index.first.emplace(text_of(element), index.indexed);
    }
    return index;
}

// The index of the first element equal to the text, or -1.
int64_t first_equal(const recompile_index& index, const dstring* text) {
    auto found = index.first.find(std::string(text_of(text)));
    if (found == index.first.end()) return -1;
    return found->second;
}

bool element_equals(uint32_t at, const char* value) {
    const auto* element = static_cast<const dstring*>(strlist_get(eng.recompile_opts, at));
    return element && text_of(element) == value;
}

}  // namespace

void add_recompile_option(const option_entry* row, const char* value) {
    dstring* word = dstring_new(row->name);
    const uint32_t form = row->flags & OPT_ARG_MASK;
    if (form & OPT_ARG_ATTACHED) dstring_add(word, value);  // attached or either

    const int64_t at = first_equal(current_index(), word);
    if (form == OPT_ARG_SEPARATE) {
        // Only the value after the first occurrence of the name counts.
        if (at >= 0 && element_equals(static_cast<uint32_t>(at) + 1, value)) {
            dstring_free(word);
            return;
        }
        strlist_add(eng.recompile_opts, word);
        strlist_add(eng.recompile_opts, dstring_new(value));
    } else if (at >= 0) {
        dstring_free(word);
    } else {
        strlist_add(eng.recompile_opts, word);
    }
}
