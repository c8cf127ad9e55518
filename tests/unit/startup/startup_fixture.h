// Helpers shared by the start-up tests: temporary directories, argument
// vectors built from strings, a reporter that records instead of exiting, and
// literal texts as whole-output patterns for death tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/argfile.h"

// A fresh directory under the system's temporary directory, removed with all
// its files when the object goes.
class temp_dir {
   public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    // Writes the file (bytes as given) and returns its full name.
    std::string write(const std::string& name, const std::string& content) const;
    std::string path(const std::string& name) const;

   private:
    std::filesystem::path root_;
};

// An argument vector with its own strings, ended by a null pointer as the
// expansion expects.
struct arg_vector {
    explicit arg_vector(const std::vector<std::string>& args);
    std::vector<std::string> storage;
    std::vector<char*> pointers;
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }
};

// The strings of an expanded vector; checks that the null pointer follows the
// last element.
std::vector<std::string> vector_strings(int argc, char** argv);

// Errors seen by record_error, in order.
struct recorded_error {
    int kind;
    std::string file_name;  // "" when none was passed
    bool operator==(const recorded_error&) const = default;
};
extern std::vector<recorded_error> recorded_errors;

// A reporter that records the error and returns, so that tests can look at
// what the reader does next.
void record_error(int kind, const char* file_name);

// Installs record_error, no filter, the option "-f", no response files and
// the platform's files for each test, and puts the defaults back afterwards.
class Argfile : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    // argfile_expand of the arguments; the expanded vector is released.
    std::vector<std::string> expand(const std::vector<std::string>& args);
};

// Every argument the reader (argfile_next_arg unless given) reads from a
// stream holding the bytes.
std::vector<std::string> read_args(const std::string& content,
                                   const char* (*next_arg)(std::FILE* stream) = argfile_next_arg);

// The banner this program shows until a version is supplied: the title (22
// characters) padded to the notice's 42 plus 3.
inline const std::string DEFAULT_BANNER = "KORVEN control program" + std::string(23, ' ') +
                                          "v?.?r0 Build 023\n"
                                          "Copyright (c) KORVEN. All rights reserved.\n";

// An extended regular expression that matches exactly the literal text.
std::string whole(const std::string& literal);

// Prints a gtest-friendly form of a recorded error.
void PrintTo(const recorded_error& error, std::ostream* out);
