// Helpers of the text-file tests: scratch files with known bytes, and names
// as dstrings.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "support/dstring.h"
#include "support/textfile.h"

// The bytes that end a line written to a text stream: on Windows the C
// runtime writes a carriage return before the newline.
#ifdef _WIN32
inline const std::string TEXT_LINE_END = "\r\n";
#else
inline const std::string TEXT_LINE_END = "\n";
#endif

// A dstring for the duration of a test.
struct owned_name {
    explicit owned_name(const std::string& text) : ds(dstring_new(text.c_str())) {}
    ~owned_name() { dstring_free(ds); }
    owned_name(const owned_name&) = delete;
    owned_name& operator=(const owned_name&) = delete;
    dstring* ds;
};

// A file name of its own for the running test, removed again at the end.
class scratch_file {
   public:
    scratch_file() {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        name_ =
            testing::TempDir() + "velk_textfile_" + test->test_suite_name() + "_" + test->name();
        plat_delete_file(name_.c_str());
    }
    ~scratch_file() { plat_delete_file(name_.c_str()); }
    scratch_file(const scratch_file&) = delete;
    scratch_file& operator=(const scratch_file&) = delete;

    const std::string& name() const { return name_; }

    void write(const std::string& bytes) const {
        FILE* stream = plat_open_stream(name_.c_str(), "wb");
        ASSERT_NE(stream, nullptr) << name_;
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
        ASSERT_EQ(std::fclose(stream), 0);
    }

    std::string read() const {
        FILE* stream = plat_open_stream(name_.c_str(), "rb");
        if (stream == nullptr) return "<missing>";
        std::string bytes;
        for (int ch; (ch = std::getc(stream)) != EOF;) bytes += static_cast<char>(ch);
        std::fclose(stream);
        return bytes;
    }

   private:
    std::string name_;
};

inline bool have_dev_full() {
    return plat_file_status("/dev/full") == PLAT_OTHER;
}
