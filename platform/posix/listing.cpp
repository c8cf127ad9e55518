// Directory listing on POSIX, shaped like a find-first/find-next search.
#include <dirent.h>

#include <cstring>
#include <new>

#include "platform/platform.h"
#include "platform/posix/native_name.h"

struct plat_listing {
    DIR* dir;
};

// One record kept aside and taken first: a listing starts without taking
// memory of its own (the clean-up after a failure to get memory lists the
// directories it removes); only a listing opened while another is open
// takes a record from the heap.
static plat_listing spare_listing;
static bool spare_taken = false;

static plat_listing* new_listing(DIR* dir) {
    if (spare_taken) return new (std::nothrow) plat_listing{dir};
    spare_taken = true;
    spare_listing = plat_listing{dir};
    return &spare_listing;
}

// Opens the directory part of a "dir\*.*" pattern: the pattern without its
// last component; "." when the pattern has no directory.
static DIR* open_pattern_directory(const char* pattern) {
    native_name native(pattern);
    if (!native.fits()) return nullptr;
    char* directory = const_cast<char*>(native.c_str());
    char* slash = std::strrchr(directory, '/');
    if (slash == nullptr) return opendir(".");
    if (slash == directory) return opendir("/");
    *slash = '\0';
    return opendir(directory);
}

plat_listing* plat_listing_open(const char* pattern, const char** first_name) {
    DIR* dir = open_pattern_directory(pattern);
    if (dir == nullptr) return nullptr;
    plat_listing* listing = new_listing(dir);
    if (listing == nullptr) {
        closedir(dir);
        return nullptr;
    }
    *first_name = plat_listing_next(listing);
    if (*first_name == nullptr) {
        plat_listing_close(listing);
        return nullptr;
    }
    return listing;
}

const char* plat_listing_next(plat_listing* listing) {
    struct dirent* entry = readdir(listing->dir);
    return entry != nullptr ? entry->d_name : nullptr;
}

void plat_listing_close(plat_listing* listing) {
    if (listing == nullptr) return;
    closedir(listing->dir);
    if (listing == &spare_listing) {
        spare_taken = false;
    } else {
        delete listing;
    }
}
