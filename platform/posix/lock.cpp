// File locks on POSIX: flock locks belong to the open file, so that opening
// and closing the same file elsewhere in the process never drops them (as it
// would drop an fcntl lock).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/posix/native_name.h"

struct plat_lock {
    int fd;
};

int plat_replace_file(const char* from, const char* to) {
    return std::rename(native_name(from).c_str(), native_name(to).c_str()) == 0 ? 0 : -1;
}

plat_lock* plat_lock_open(const char* name) {
    // The record comes first: a lock file created for a record that memory
    // then refuses would be left behind by a run that never knew of it.
    auto lock = static_cast<plat_lock*>(std::malloc(sizeof(plat_lock)));
    if (lock == nullptr) return nullptr;
    lock->fd = open(native_name(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock->fd < 0) {
        std::free(lock);
        return nullptr;
    }
    return lock;
}

int plat_lock_take(plat_lock* lock, int exclusive, int wait) {
    int operation = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
    int result;
    do {
        result = flock(lock->fd, operation);
        // An interrupt ends the wait, so that the run can act on it.
    } while (result != 0 && errno == EINTR && wait && !plat_interrupt_pending());
    return result == 0 ? 0 : -1;
}

void plat_lock_release(plat_lock* lock) {
    flock(lock->fd, LOCK_UN);
}

int plat_lock_names_file(plat_lock* lock, const char* name) {
    struct stat held;
    struct stat named;
    if (fstat(lock->fd, &held) != 0 || stat(native_name(name).c_str(), &named) != 0) return 0;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino ? 1 : 0;
}

void plat_lock_close(plat_lock* lock) {
    if (lock == nullptr) return;
    close(lock->fd);  // the lock goes with the last descriptor of the file
    std::free(lock);
}
