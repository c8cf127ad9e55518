// Directory listing on POSIX, shaped like a find-first/find-next search.
//
// The entries are read with getdents64 into a buffer inside the listing
// record, not through opendir, which takes its buffer from the heap: the
// clean-up after a failure to get memory lists the directories it removes.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/native_name.h"
#include "platform/spare_record.h"

struct plat_listing {
    int fd;
    long used;    // bytes of entries in the buffer
    long offset;  // where the next entry begins
    alignas(struct dirent64) char buffer[8192];
};

// The listing record most runs need (spare_record.h).
static spare_record<plat_listing> spare_listing;

// Opens the directory part of a "dir\*.*" pattern: the pattern without its
// last component; "." when the pattern has no directory.
static int open_pattern_directory(const char* pattern) {
    native_name native(pattern);
    if (!native.fits()) return -1;
    const char* text = native.c_str();
    const char* slash = std::strrchr(text, '/');
    // The directory part is cut off in a copy: the text may be the
    // caller's own.
    char directory[PATH_MAX];
    const char* name = directory;
    if (slash == nullptr) {
        name = ".";
    } else if (slash == text) {
        name = "/";
    } else {
        const auto length = static_cast<std::size_t>(slash - text);
        std::memcpy(directory, text, length);
        directory[length] = '\0';
    }
    return open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

plat_listing* plat_listing_open(const char* pattern, const char** first_name) {
    int fd = open_pattern_directory(pattern);
    if (fd < 0) return nullptr;
    plat_listing* listing = spare_take(spare_listing);
    if (listing == nullptr) {
        close(fd);
        return nullptr;
    }
    listing->fd = fd;
    listing->used = listing->offset = 0;
    *first_name = plat_listing_next(listing);
    if (*first_name == nullptr) {
        plat_listing_close(listing);
        return nullptr;
    }
    return listing;
}

const char* plat_listing_next(plat_listing* listing) {
    if (listing->offset >= listing->used) {
        ssize_t got = getdents64(listing->fd, listing->buffer, sizeof listing->buffer);
        if (got <= 0) return nullptr;
        listing->used = got;
        listing->offset = 0;
    }
    auto* entry = reinterpret_cast<struct dirent64*>(listing->buffer + listing->offset);
    listing->offset += entry->d_reclen;
    return entry->d_name;
}

void plat_listing_close(plat_listing* listing) {
    if (listing == nullptr) return;
    close(listing->fd);
    spare_give_back(spare_listing, listing);
}
