// File status, creation and deletion on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/native_name.h"

// The kind told by a stat or lstat call and the status it filled in.
static plat_file_kind file_kind(int stat_result, const struct stat& st) {
    if (stat_result != 0) return PLAT_MISSING;
    if (S_ISREG(st.st_mode)) return PLAT_REGULAR;
    if (S_ISDIR(st.st_mode)) return PLAT_DIRECTORY;
    return PLAT_OTHER;
}

plat_file_kind plat_file_status(const char* name) {
    struct stat st;
    return file_kind(stat(native_name(name).c_str(), &st), st);
}

plat_file_kind plat_entry_status(const char* name) {
    struct stat st;
    return file_kind(lstat(native_name(name).c_str(), &st), st);
}

int plat_file_identity(const char* name, plat_file_id* id) {
    struct stat st;
    if (stat(native_name(name).c_str(), &st) != 0) return -1;
    *id = plat_file_id{static_cast<unsigned long long>(st.st_dev),
                       static_cast<unsigned long long>(st.st_ino)};
    return 0;
}

char* plat_link_target(const char* name) {
    // As many links as the system itself follows before it calls it a loop.
    constexpr int MOST_LINKS = 40;
    native_name native(name);
    std::string reached = native.c_str();
    for (int followed = 0; followed <= MOST_LINKS; ++followed) {
        struct stat st;
        if (lstat(reached.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return followed > 0 ? strdup(reached.c_str()) : nullptr;
        }
        char target[PATH_MAX];
        ssize_t length = readlink(reached.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return nullptr;
        // A relative target holds for the directory of the link.
        std::string::size_type slash = reached.rfind('/');
        std::string directory = target[0] != '/' && slash != std::string::npos
                                    ? reached.substr(0, slash + 1)
                                    : std::string();
        reached = directory + std::string(target, static_cast<std::size_t>(length));
    }
    return nullptr;
}

void plat_hold_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor, which is this one: those below are open.
        int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}

int plat_make_dir(const char* name) {
    return mkdir(native_name(name).c_str(), 0777) == 0 ? 0 : -1;
}

int plat_remove_dir(const char* name) {
    return rmdir(native_name(name).c_str()) == 0 ? 0 : -1;
}

int plat_make_writable(const char* name) {
    native_name native(name);
    struct stat st;
    if (lstat(native.c_str(), &st) != 0) return -1;
    if (S_ISLNK(st.st_mode)) return 0;  // a link has no mode of its own to change
    return chmod(native.c_str(), st.st_mode | S_IWUSR) == 0 ? 0 : -1;
}

int plat_delete_file(const char* name) {
    return unlink(native_name(name).c_str()) == 0 ? 0 : -1;
}

FILE* plat_open_stream(const char* name, const char* mode) {
    FILE* stream = std::fopen(native_name(name).c_str(), mode);
    if (stream == nullptr) return nullptr;
    // A directory opens for reading here but not on Windows; refuse it alike.
    struct stat st;
    if (fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

FILE* plat_open_update_stream(const char* name, int empty) {
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | (empty ? O_TRUNC : 0);
    int fd = open(native_name(name).c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, "r+b");
    if (stream == nullptr) close(fd);
    return stream;
}

FILE* plat_create_stream(const char* name, int* taken) {
    // "x" is O_CREAT|O_EXCL (which never follows a link), "e" O_CLOEXEC:
    // one system call less per tool command file than open and fdopen,
    // which asks the descriptor for its flags.
    FILE* stream = std::fopen(native_name(name).c_str(), "wxe");
    if (taken != nullptr) *taken = stream == nullptr && errno == EEXIST ? 1 : 0;
    return stream;
}

int plat_create_file(const char* name, int* taken) {
    int fd = open(native_name(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (taken != nullptr) *taken = fd < 0 && errno == EEXIST ? 1 : 0;
    return fd;
}

int plat_write_and_close(int file, const char* text, std::size_t size) {
    bool written = true;
    // A regular file takes it all at once; the loop is for what is not one.
    while (size > 0) {
        ssize_t done = write(file, text, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            written = false;
            break;
        }
        text += done;
        size -= static_cast<std::size_t>(done);
    }
    bool closed = close(file) == 0;
    return written && closed ? 0 : -1;
}

void plat_close_file(int file) {
    close(file);
}

int plat_reserve_name(const char* name) {
    int fd = open(native_name(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? 1 : -1;
    close(fd);
    return 0;
}

int plat_current_dir(char* buffer, std::size_t size) {
    return getcwd(buffer, size) != nullptr ? 0 : -1;
}

int plat_change_dir(const char* name) {
    return chdir(native_name(name).c_str()) == 0 ? 0 : -1;
}
