// File locks on Windows: LockFileEx on one byte far beyond the end of the
// file, so that the lock keeps no one, the holder included, from reading
// the file's content.
#include <windows.h>

#include <cstdlib>

#include "platform/platform.h"

namespace {

// Where the locked byte lies.
constexpr DWORD LOCK_OFFSET_LOW = 0xFFFFFFFEu;
constexpr DWORD LOCK_OFFSET_HIGH = 0x7FFFFFFFu;
// A file that is being deleted refuses to be opened until the last handle
// on it is closed, which its holders do at once: how long to wait for that.
constexpr int DELETE_PENDING_TRIES = 200;
constexpr DWORD DELETE_PENDING_PAUSE_MS = 10;

OVERLAPPED lock_position() {
    OVERLAPPED position = {};
    position.Offset = LOCK_OFFSET_LOW;
    position.OffsetHigh = LOCK_OFFSET_HIGH;
    return position;
}

bool file_identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) {
    return GetFileInformationByHandle(handle, information) != 0;
}

}  // namespace

struct plat_lock {
    HANDLE handle;
    bool held;
};

int plat_replace_file(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : -1;
}

plat_lock* plat_lock_open(const char* name) {
    // The record comes first: a lock file created for a record that memory
    // then refuses would be left behind by a run that never knew of it.
    auto lock = static_cast<plat_lock*>(std::malloc(sizeof(plat_lock)));
    if (lock == nullptr) return nullptr;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < DELETE_PENDING_TRIES; ++tries) {
        // Shared for deletion too, so that the file can go while others
        // still wait for its lock.
        handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
        Sleep(DELETE_PENDING_PAUSE_MS);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        std::free(lock);
        return nullptr;
    }
    *lock = plat_lock{handle, false};
    return lock;
}

int plat_lock_take(plat_lock* lock, int exclusive, int wait) {
    DWORD flags =
        (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    OVERLAPPED position = lock_position();
    if (!LockFileEx(lock->handle, flags, 0, 1, 0, &position)) return -1;
    lock->held = true;
    return 0;
}

void plat_lock_release(plat_lock* lock) {
    if (!lock->held) return;
    OVERLAPPED position = lock_position();
    UnlockFileEx(lock->handle, 0, 1, 0, &position);
    lock->held = false;
}

int plat_lock_names_file(plat_lock* lock, const char* name) {
    HANDLE named = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION held;
    BY_HANDLE_FILE_INFORMATION found;
    bool same = file_identity(lock->handle, &held) && file_identity(named, &found) &&
                held.dwVolumeSerialNumber == found.dwVolumeSerialNumber &&
                held.nFileIndexHigh == found.nFileIndexHigh &&
                held.nFileIndexLow == found.nFileIndexLow;
    CloseHandle(named);
    return same ? 1 : 0;
}

void plat_lock_close(plat_lock* lock) {
    if (lock == nullptr) return;
    plat_lock_release(lock);
    CloseHandle(lock->handle);
    std::free(lock);
}
