// Small list operations of the pipeline.
#include "engine/pipeline_internal.h"

void list_add_word(strlist* list, const char* word) {
    strlist_add(list, dstring_new(word));
}

void list_add_copies(strlist* list, const strlist* names) {
    for (uint32_t i = 0; i < strlist_count(names); ++i) {
        // Copied, not shared: locate_phase destroys its argument list together with the strings,
        // while eng.lc_opts and eng.out_files keep theirs.
        strlist_add(list, dstring_copy(static_cast<const dstring*>(strlist_get(names, i))));
    }
}
