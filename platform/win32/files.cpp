// File status, creation and deletion on Windows. The program's names are
// already in the Windows form, and the system accepts either slash, so names
// go to the system calls unchanged.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// The attributes SetFileAttributesA accepts; others it reports (directory,
// reparse point ...) may not be handed back to it.
constexpr DWORD SETTABLE_ATTRIBUTES = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_TEMPORARY;

plat_file_kind kind_of(DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PLAT_DIRECTORY;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return PLAT_OTHER;
    return PLAT_REGULAR;
}

// What the system tells of the file a name leads to, read through a handle
// opened on it (the system follows a link on opening); false when it leads
// nowhere.
bool followed_information(const char* name, BY_HANDLE_FILE_INFORMATION* information) {
    // Backup semantics let a directory be opened; no access is asked for.
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = GetFileInformationByHandle(handle, information) != 0;
    CloseHandle(handle);
    return known;
}

// The attributes of what a link leads to; false when it leads nowhere.
bool target_attributes(const char* name, DWORD* attributes) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!followed_information(name, &information)) return false;
    *attributes = information.dwFileAttributes;
    return true;
}

// Creates the file exclusively for writing; INVALID_HANDLE_VALUE when it
// cannot. CREATE_NEW fails for any existing name, a link included, so
// nothing planted there is followed.
HANDLE create_new(const char* name) {
    return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Refusals with "access denied" taken for a name in use since the last
// creation that went otherwise.
int denied_in_a_row = 0;
// A file whose deletion is pending (an indexer or a virus scanner still
// holds it) and a directory both refuse a new file of their name with
// "access denied", as does a directory that cannot be written in. So many
// refusals in a row count as names in use; beyond them the directory is
// taken to be the cause.
constexpr int DENIED_AS_TAKEN_MAX = 16;

// Whether the creation that has just failed was refused because the name
// exists (or is still going away). Only the system's own answer counts: the
// name may have been deleted again by the time anyone looks.
bool refused_as_taken() {
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && denied_in_a_row < DENIED_AS_TAKEN_MAX) {
        ++denied_in_a_row;
        return true;
    }
    denied_in_a_row = 0;
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// A stream on the handle: the descriptor takes over the handle, the stream
// the descriptor. Null, with the handle closed, when either cannot be made.
FILE* stream_of(HANDLE handle, int flags, const char* mode) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, mode);
    if (stream == nullptr) _close(fd);
    return stream;
}

// The file is made: the count of refusals starts afresh.
HANDLE created(HANDLE handle) {
    if (handle != INVALID_HANDLE_VALUE) denied_in_a_row = 0;
    return handle;
}

}  // namespace

plat_file_kind plat_file_status(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PLAT_MISSING;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !target_attributes(name, &attributes)) {
        return PLAT_MISSING;
    }
    return kind_of(attributes);
}

plat_file_kind plat_entry_status(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return PLAT_MISSING;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PLAT_OTHER;
    return kind_of(attributes);
}

int plat_file_identity(const char* name, plat_file_id* id) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!followed_information(name, &information)) return -1;
    *id = plat_file_id{information.dwVolumeSerialNumber,
                       (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                           information.nFileIndexLow};
    return 0;
}

char* plat_link_target(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return nullptr;
    }
    // The system follows the links on opening; the handle tells where they
    // led. A link that leads nowhere yet has no such name.
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    char found[MAX_PATH + 8];
    DWORD length = GetFinalPathNameByHandleA(handle, found, sizeof found, FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    if (length == 0 || length >= sizeof found) return nullptr;
    // The name comes in the form "\\?\C:\..." (or "\\?\UNC\server\..."):
    // the ordinary form is what the rest of the program reads.
    const char* ordinary = found;
    if (std::strncmp(found, "\\\\?\\UNC\\", 8) == 0) {
        found[6] = '\\';
        ordinary = found + 6;
    } else if (std::strncmp(found, "\\\\?\\", 4) == 0) {
        ordinary = found + 4;
    }
    return _strdup(ordinary);
}

void plat_hold_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // No handle (-1, or -2 where the runtime says so for a standard
        // stream): the program was started without the stream.
        intptr_t handle = _get_osfhandle(fd);
        if (handle != -1 && handle != -2) continue;
        int held = _open("NUL", fd == 0 ? _O_WRONLY : _O_RDONLY);
        // _dup2 also makes the handle the process's standard one, which
        // children inherit.
        if (held >= 0 && held != fd) {
            _dup2(held, fd);
            _close(held);
        }
    }
}

int plat_make_dir(const char* name) {
    return CreateDirectoryA(name, nullptr) ? 0 : -1;
}

int plat_remove_dir(const char* name) {
    return RemoveDirectoryA(name) ? 0 : -1;
}

int plat_make_writable(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return 0;
    DWORD kept = attributes & SETTABLE_ATTRIBUTES & ~FILE_ATTRIBUTE_READONLY;
    return SetFileAttributesA(name, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL) ? 0 : -1;
}

int plat_delete_file(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
    // A link to a directory (a junction or a directory symbolic link) is a
    // directory entry of its own: removing it leaves the target alone. A
    // real directory is never deleted here.
    bool directory_link =
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (directory_link) return RemoveDirectoryA(name) ? 0 : -1;
    return DeleteFileA(name) ? 0 : -1;
}

FILE* plat_open_stream(const char* name, const char* mode) {
    // The C runtime refuses to open a directory, as wanted.
    return std::fopen(name, mode);
}

FILE* plat_open_update_stream(const char* name, int empty) {
    // Shared for everything, as the file's lock is (lock.cpp); the handle
    // is not inherited (no security attributes).
    HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (empty && !SetEndOfFile(handle)) {
        CloseHandle(handle);
        return nullptr;
    }
    return stream_of(handle, _O_RDWR | _O_BINARY, "r+b");
}

FILE* plat_create_stream(const char* name, int* taken) {
    if (taken != nullptr) *taken = 0;
    HANDLE handle = created(create_new(name));
    if (handle == INVALID_HANDLE_VALUE) {
        if (taken != nullptr && refused_as_taken()) *taken = 1;
        return nullptr;
    }
    return stream_of(handle, _O_WRONLY | _O_TEXT, "w");
}

int plat_create_file(const char* name, int* taken) {
    if (taken != nullptr) *taken = 0;
    HANDLE handle = created(create_new(name));
    if (handle == INVALID_HANDLE_VALUE) {
        if (taken != nullptr && refused_as_taken()) *taken = 1;
        return -1;
    }
    // Binary: the line ends are put in their text form before the one write.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) CloseHandle(handle);
    return fd;
}

int plat_write_and_close(int file, const char* text, std::size_t size) {
    std::string lines;
    lines.reserve(size + size / 16 + 2);
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\n') lines += '\r';
        lines += text[i];
    }
    bool written = true;
    const char* rest = lines.data();
    std::size_t left = lines.size();
    while (left > 0) {
        int chunk = left > 0x40000000u ? 0x40000000 : static_cast<int>(left);
        int done = _write(file, rest, static_cast<unsigned>(chunk));
        if (done <= 0) {
            written = false;
            break;
        }
        rest += done;
        left -= static_cast<std::size_t>(done);
    }
    bool closed = _close(file) == 0;
    return written && closed ? 0 : -1;
}

void plat_close_file(int file) {
    _close(file);
}

int plat_reserve_name(const char* name) {
    HANDLE handle = created(create_new(name));
    if (handle == INVALID_HANDLE_VALUE) return refused_as_taken() ? 1 : -1;
    CloseHandle(handle);
    return 0;
}

int plat_current_dir(char* buffer, std::size_t size) {
    // The length without the terminator when it fits, else the size needed.
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(size), buffer);
    return length != 0 && length < size ? 0 : -1;
}

int plat_change_dir(const char* name) {
    return SetCurrentDirectoryA(name) ? 0 : -1;
}
