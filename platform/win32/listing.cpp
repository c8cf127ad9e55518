// Directory listing on Windows: the system's own find-first/find-next search.
#include <windows.h>

#include "platform/platform.h"
#include "platform/spare_record.h"

// Opening a listing already fetches the first match; each later step overwrites it in the same
// record, until closing ends the search and gives the record back.
struct plat_listing {
    HANDLE search;
    WIN32_FIND_DATAA found;
};

// The listing record most runs need (spare_record.h).
static spare_record<plat_listing> spare_listing;

plat_listing* plat_listing_open(const char* pattern, const char** first_name) {
    plat_listing* listing = spare_take(spare_listing);
    if (listing == nullptr) return nullptr;
    listing->search = FindFirstFileA(pattern, &listing->found);
    if (listing->search == INVALID_HANDLE_VALUE) {
        // No search was started, so only the record goes back; a pattern without matches ends here
        // too.
        spare_give_back(spare_listing, listing);
        return nullptr;
    }
    *first_name = listing->found.cFileName;
    return listing;
}

const char* plat_listing_next(plat_listing* listing) {
    // The name lies inside the record, so the next call overwrites it. Null means the end or an
    // error alike.
    return FindNextFileA(listing->search, &listing->found) ? listing->found.cFileName : nullptr;
}

void plat_listing_close(plat_listing* listing) {
    if (listing == nullptr) return;
    FindClose(listing->search);
    spare_give_back(spare_listing, listing);
}
