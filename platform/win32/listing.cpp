// Directory listing on Windows: the system's own find-first/find-next search.
#include <windows.h>

#include <new>

#include "platform/platform.h"

// Steps through the names matching a pattern, the first of them fetched on opening. Each step
// overwrites the same record, so a name must be copied to outlast the next step or the close.
struct plat_listing {
    HANDLE search;
    WIN32_FIND_DATAA found;
};

plat_listing* plat_listing_open(const char* pattern, const char** first_name) {
    plat_listing* listing = new (std::nothrow) plat_listing;
    if (listing == nullptr) return nullptr;
    listing->search = FindFirstFileA(pattern, &listing->found);
    // A pattern without a match also ends here, with *first_name left untouched.
    if (listing->search == INVALID_HANDLE_VALUE) {
        delete listing;
        return nullptr;
    }
    *first_name = listing->found.cFileName;
    return listing;
}

const char* plat_listing_next(plat_listing* listing) {
    // Null stands for the end of the matches and for a failure alike.
    return FindNextFileA(listing->search, &listing->found) ? listing->found.cFileName : nullptr;
}

void plat_listing_close(plat_listing* listing) {
    if (listing == nullptr) return;
    FindClose(listing->search);
    delete listing;
}
