/*
 * Gives the startup tests files to read, argument vectors to expand and a recorder for what the
 * library reports. SetUp empties the shared list recorded_errors and installs record_error, which
 * appends to it and returns, so the library runs on after an error and the test compares the list
 * afterwards. The settings outlast a test, so SetUp and TearDown both reset them. Results come
 * back as copied strings, independent of the memory released before the return.
 */
#include "tests/unit/startup/startup_fixture.h"

#include <fstream>
#include <random>

namespace fs = std::filesystem;

temp_dir::temp_dir() {
    std::random_device random;
    for (;;) {
        root_ = fs::temp_directory_path() / ("velk_startup_" + std::to_string(random()));
        // False means that the directory exists already, so another number is drawn.
        if (fs::create_directory(root_)) break;
    }
}

temp_dir::~temp_dir() {
    std::error_code ignored;
    // A directory without owner rights could not be emptied. Errors are ignored here, as a
    // destructor must not throw.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

std::string temp_dir::write(const std::string& name, const std::string& content) const {
    std::string full = path(name);
    std::ofstream(full, std::ios::binary) << content;
    return full;
}

std::string temp_dir::path(const std::string& name) const {
    return (root_ / name).string();
}

arg_vector::arg_vector(const std::vector<std::string>& args) : storage(args) {
    // The pointers lead into storage, which must not be resized or reassigned afterwards.
    for (std::string& arg : storage) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
}

std::vector<std::string> vector_strings(int argc, char** argv) {
    std::vector<std::string> strings;
    for (int i = 0; i < argc; ++i) {
        EXPECT_NE(argv[i], nullptr) << "element " << i;
        if (argv[i] != nullptr) strings.emplace_back(argv[i]);
    }
    EXPECT_EQ(argv[argc], nullptr) << "no null pointer after the last element";
    return strings;
}

std::vector<recorded_error> recorded_errors;

void record_error(int kind, const char* file_name) {
    recorded_errors.push_back({kind, file_name != nullptr ? file_name : ""});
}

void Argfile::SetUp() {
    recorded_errors.clear();
    argfile_set_reporter("test", record_error);
    argfile_set_filter(nullptr);
    argfile_set_option("-f");
    argfile_set_response_files(0);
    argfile_set_file_table(nullptr);
}

void Argfile::TearDown() {
    argfile_set_reporter(nullptr, argfile_default_reporter);
    argfile_set_filter(nullptr);
    argfile_set_option("-f");
    argfile_set_response_files(0);
    argfile_set_file_table(nullptr);
}

std::vector<std::string> Argfile::expand(const std::vector<std::string>& args) {
    arg_vector given(args);
    int argc = given.argc();
    char** argv = given.argv();
    EXPECT_EQ(argfile_expand(&argc, &argv), 1);
    std::vector<std::string> strings = vector_strings(argc, argv);
    // The strings are copied by now, and an array that is still the caller's is not freed.
    if (argv != given.argv()) argfile_free_argv(argc, argv);
    return strings;
}

std::vector<std::string> read_args(const std::string& content,
                                   const char* (*next_arg)(std::FILE* stream)) {
    std::FILE* stream = std::tmpfile();
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return {};
    std::fwrite(content.data(), 1, content.size(), stream);
    std::rewind(stream);
    std::vector<std::string> args;
    while (const char* arg = next_arg(stream)) args.emplace_back(arg);
    std::fclose(stream);
    return args;
}

std::string whole(const std::string& literal) {
    std::string pattern = "^";
    for (char c : literal) {
        // Escapes the signs of regular expressions, so that the dot in v1.2 matches a dot and
        // nothing else.
        if (std::string(".[]{}()\\*+?^$|").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

void PrintTo(const recorded_error& error, std::ostream* out) {
    *out << "{kind " << error.kind << ", \"" << error.file_name << "\"}";
}
