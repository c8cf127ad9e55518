// The sandbox of a test: its directories, the files in them, their listing.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/capture.h"
#include "platform/platform.h"
#include "support/path.h"
#include "tests/e2e/harness.h"

namespace {

constexpr int PATH_SIZE = 4096;
// Bounds the loop in make_unique_dir, because creation also fails for reasons that no other name
// cures, such as a temporary directory that cannot be written to.
constexpr int MAKE_ATTEMPTS = 100;

// Both separators and a drive prefix count on every platform, so "/a", "\a" and "C:\a" are
// absolute everywhere. A relative name must not have a colon as its second character.
bool is_absolute(const std::string& name) {
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
    return name.size() > 1 && name[1] == ':';
}

// Absolute names pass through unchanged, which lets the harness use the same read and write
// functions for its streams and log, kept beside the working directory.
std::string resolve(const e2e_sandbox& box, const std::string& name) {
    return is_absolute(name) ? name : e2e_work_path(box, name);
}

// Test names may hold characters that do not belong in a file name.
std::string file_name_part(const std::string& label) {
    std::string part = label;
    for (char& c : part) {
        // Plain ASCII ranges keep the result independent of the locale. Each other byte becomes
        // one dash: "Suite/Case.0" gives "Suite-Case-0".
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain) c = '-';
    }
    return part;
}

// The directory as the system names it once it is entered (a link in the
// temporary directory's path resolved), which is what a program started in it
// sees as its working directory.
std::string entered_name(const std::string& directory) {
    char original[PATH_SIZE];
    char entered[PATH_SIZE];
    // Without a known way back the directory is not entered at all.
    if (plat_current_dir(original, sizeof original) != 0) return directory;
    std::string result = directory;
    if (plat_change_dir(directory.c_str()) == 0 && plat_current_dir(entered, sizeof entered) == 0) {
        result = entered;
    }
    // The working directory belongs to the whole process, so it is put back whether or not
    // entering succeeded; relative paths used later depend on it.
    plat_change_dir(original);
    return result;
}

// A new directory under the system's temporary directory; empty on failure.
// Parallel test programs race for names, so the creation itself decides.
std::string make_unique_dir(const std::string& label) {
    char temp_dir[PATH_SIZE];
    if (plat_system_temp_dir(temp_dir, sizeof temp_dir) != 0) return "";
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < MAKE_ATTEMPTS; ++attempt) {
        char stamp[16];
        // The generator yields 32 bits, so eight digits and the terminator fit the buffer.
        std::snprintf(stamp, sizeof stamp, "%08x", static_cast<unsigned>(random()));
        std::string name =
            std::string(temp_dir) + "/velk-e2e-" + file_name_part(label) + "-" + stamp;
        if (plat_make_dir(name.c_str()) == 0) return entered_name(name);
    }
    return "";
}

// Creates missing directories from the outermost inwards: "/r/a/b.txt" tries "/r", then "/r/a",
// and leaves the last part alone. Starting at 1 skips the empty prefix of a leading separator.
// Failures surface in the callers' own checks.
void make_dirs_above(const std::string& path) {
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/' && path[i] != '\\') continue;
        std::string above = path.substr(0, i);
        if (plat_file_status(above.c_str()) == PLAT_MISSING) plat_make_dir(above.c_str());
    }
}

void list_into(const std::string& directory, const std::string& prefix,
               std::vector<std::string>* names) {
    const char* entry = nullptr;
    // The opening call already delivers the first entry, so the loop tests it before asking for
    // the next.
    plat_listing* listing = plat_listing_open((directory + "/*.*").c_str(), &entry);
    std::vector<std::string> subdirs;
    for (; entry != nullptr; entry = plat_listing_next(listing)) {
        std::string name = entry;
        if (name == "." || name == "..") continue;
        std::string path = directory + "/" + name;
        if (plat_entry_status(path.c_str()) == PLAT_DIRECTORY) {
            names->push_back(prefix + name + "/");
            subdirs.push_back(name);
        } else {
            names->push_back(prefix + name);
        }
    }
    plat_listing_close(listing);
    // Descending only after the close keeps a single listing open at a time, however deep the tree
    // is.
    for (const std::string& subdir : subdirs) {
        list_into(directory + "/" + subdir, prefix + subdir + "/", names);
    }
}

// The content of the file read in the mode; empty, and *found false, when
// it cannot be read.
std::string read_stream(const std::string& path, const char* mode, bool* found) {
    std::string content;
    FILE* stream = plat_open_stream(path.c_str(), mode);
    if (found != nullptr) *found = stream != nullptr;
    if (stream == nullptr) return content;
    // Appending by length keeps zero bytes. A read error ends the loop like the end of the file
    // does, leaving what was read so far.
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) content.append(buffer, got);
    std::fclose(stream);
    return content;
}

}  // namespace

bool e2e_sandbox_make(e2e_sandbox* box, const std::string& label) {
    *box = e2e_sandbox{};
    std::string root = make_unique_dir(label);
    if (root.empty()) return false;
    // Recorded before the subdirectories are made, so that e2e_sandbox_remove can still clear up
    // when one of them fails.
    box->root = root;
    box->work_dir = root + "/work";
    box->tmp_dir = root + "/tmp";
    box->log_file = root + "/standin.log";
    return plat_make_dir(box->work_dir.c_str()) == 0 && plat_make_dir(box->tmp_dir.c_str()) == 0;
}

// A box without a root is left alone, and the box is emptied at the end, so removing it twice does
// no harm.
void e2e_sandbox_remove(e2e_sandbox* box) {
    // Some tests work in directories deeper than the product's directory
    // walker can list; the standard library removes those as well.
    if (!box->root.empty() && remove_tree(box->root.c_str()) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(box->root, ignored);
    }
    *box = e2e_sandbox{};
}

std::string e2e_work_path(const e2e_sandbox& box, const std::string& relative) {
    return box.work_dir + "/" + relative;
}

void e2e_write_file(const e2e_sandbox& box, const std::string& name, const std::string& content) {
    std::string path = resolve(box, name);
    make_dirs_above(path);
    FILE* stream = plat_open_stream(path.c_str(), "wb");
    // A failed assertion leaves only this function; the caller carries on with the failure
    // recorded.
    ASSERT_NE(stream, nullptr) << "cannot write " << path;
    bool written = std::fwrite(content.data(), 1, content.size(), stream) == content.size();
    // The close comes first in the condition so that it happens even after a short write; it also
    // reports errors from flushing buffered data.
    EXPECT_TRUE(std::fclose(stream) == 0 && written) << "cannot write " << path;
}

void e2e_make_dir(const e2e_sandbox& box, const std::string& name) {
    std::string path = resolve(box, name);
    // The added separator makes the last part count as a parent too: "a/b/" creates "a/b" itself.
    // A directory that already exists is fine.
    make_dirs_above(path + "/");
    EXPECT_EQ(plat_file_status(path.c_str()), PLAT_DIRECTORY) << "cannot make " << path;
}

std::string e2e_read_file(const e2e_sandbox& box, const std::string& name, bool* found) {
    return read_stream(resolve(box, name), "rb", found);
}

// Text mode turns Windows line ends into "\n", so tests compare the same text on every platform.
std::string e2e_read_text(const e2e_sandbox& box, const std::string& name) {
    return read_stream(resolve(box, name), "r", nullptr);
}

bool e2e_file_exists(const e2e_sandbox& box, const std::string& name) {
    return plat_file_status(resolve(box, name).c_str()) != PLAT_MISSING;
}

// Directories end in "/" and the order is bytewise, so "d/" comes before "d/x"; expected lists
// must be sorted the same way.
std::vector<std::string> e2e_list_files(const std::string& directory) {
    std::vector<std::string> names;
    list_into(directory, "", &names);
    std::sort(names.begin(), names.end());
    return names;
}

void E2eFixture::SetUp() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string label = std::string(test->test_suite_name()) + "-" + test->name();
    // A fatal failure here skips the test body, but TearDown still runs and copes with an empty
    // box.
    ASSERT_TRUE(e2e_sandbox_make(&box, label)) << "cannot make a sandbox for " << label;
}

void E2eFixture::TearDown() {
    if (plat_getenv("VELK_E2E_KEEP") != nullptr) {
        std::printf("sandbox kept: %s\n", box.root.c_str());
        return;
    }
    e2e_sandbox_remove(&box);
}
