// Test helpers: a fresh directory for one test under the system's temporary
// directory, removed with everything in it afterwards, and a guard that
// restores the current directory. They use the standard library directly, so
// that setting up and clearing away never depend on the code under test.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

class ScratchDir {
   public:
    ScratchDir() {
        std::random_device random;
        std::error_code error;
        do {
            path_ =
                std::filesystem::temp_directory_path() / ("velk-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_, error) && !error);
    }
    ~ScratchDir() {
        std::error_code error;
        // A test may leave read-only files behind, which Windows will not delete.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_symlink(error)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, error);
            }
        }
        std::filesystem::remove_all(path_, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The system's name of an entry below the directory.
    std::string name(const std::string& relative = "") const {
        return relative.empty() ? path_.string() : (path_ / relative).string();
    }

   private:
    std::filesystem::path path_;
};

// Restores the current directory when it goes out of scope.
class CurrentDirGuard {
   public:
    CurrentDirGuard() : saved_(std::filesystem::current_path()) {}
    ~CurrentDirGuard() {
        std::error_code error;
        std::filesystem::current_path(saved_, error);
    }
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

   private:
    std::filesystem::path saved_;
};

// Creates (or truncates) a file holding the text; whether that worked.
inline bool write_file(const std::filesystem::path& path, const std::string& text = "x") {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// The name in the program's own form: backslashes for slashes.
inline std::string windows_form(std::string name) {
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    return name;
}

// The directory separator of the names the program forms: the backslash on
// Windows, the slash on POSIX.
#ifdef _WIN32
constexpr char formed_separator = '\\';
#else
constexpr char formed_separator = '/';
#endif

// The name as the program forms it: every slash and backslash the separator
// above.
inline std::string formed_name(std::string name) {
    for (char& c : name) {
        if (c == '/' || c == '\\') c = formed_separator;
    }
    return name;
}
