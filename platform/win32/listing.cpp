// Directory listing on Windows: the system's own find-first/find-next search.
#include <windows.h>

#include <new>

#include "platform/platform.h"

struct plat_listing {
    HANDLE search;
    WIN32_FIND_DATAA found;
};

// One record kept aside and taken first: a listing starts without taking
// memory of its own (the clean-up after a failure to get memory lists the
// directories it removes); only a listing opened while another is open
// takes a record from the heap.
static plat_listing spare_listing;
static bool spare_taken = false;

static plat_listing* new_listing() {
    if (spare_taken) return new (std::nothrow) plat_listing;
    spare_taken = true;
    return &spare_listing;
}

static void release_listing(plat_listing* listing) {
    if (listing == &spare_listing) {
        spare_taken = false;
    } else {
        delete listing;
    }
}

plat_listing* plat_listing_open(const char* pattern, const char** first_name) {
    plat_listing* listing = new_listing();
    if (listing == nullptr) return nullptr;
    listing->search = FindFirstFileA(pattern, &listing->found);
    if (listing->search == INVALID_HANDLE_VALUE) {
        release_listing(listing);
        return nullptr;
    }
    *first_name = listing->found.cFileName;
    return listing;
}

const char* plat_listing_next(plat_listing* listing) {
    return FindNextFileA(listing->search, &listing->found) ? listing->found.cFileName : nullptr;
}

void plat_listing_close(plat_listing* listing) {
    if (listing == nullptr) return;
    FindClose(listing->search);
    release_listing(listing);
}
