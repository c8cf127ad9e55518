// A fresh memory manager for every test, with handlers that record the
// error codes they are called with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/mmi.h"

// Byte figures of the tests follow the word the host uses (4 on 32-bit).
constexpr int32_t W = PMM_WORD_BYTES;

inline std::vector<int> mmi_codes;
inline std::vector<int> pmm_codes;

inline const mmi_pool_def engine_pool_table[] = {{80, 100, 50}, {8, 50, 50}};

class MemoryManager : public ::testing::Test {
   protected:
    void SetUp() override {
        mmi_reset_state();
        mmi_codes.clear();
        pmm_codes.clear();
        mmi_set_handler([](int code) { mmi_codes.push_back(code); });
        pmm_set_handler([](int code) { pmm_codes.push_back(code); });
    }
    void TearDown() override {
        mmi_reset_state();
        pmm_set_handler(nullptr);
    }

    static pmm_pool* pool_of(int32_t size) {
        const mmi_class* cls = mmi_find_class(mmi_round(size));
        return cls ? cls->pool : nullptr;
    }
    static int block_count(const pmm_pool* pool) {
        int n = 0;
        for (const pmm_block* b = pool->blocks; b; b = b->next) ++n;
        return n;
    }
    static int32_t units_in_use(const pmm_pool* pool) {
        int32_t words = 0;
        for (const pmm_block* b = pool->blocks; b; b = b->next) words += b->in_use;
        return words / pool->unit_words;
    }
    // Whether the address is a unit of one of the pool's blocks.
    static bool in_pool(const pmm_pool* pool, const void* p) {
        auto address = reinterpret_cast<uintptr_t>(p);
        for (pmm_block* b = pool->blocks; b; b = b->next) {
            auto data = reinterpret_cast<uintptr_t>(pmm_block_data(b));
            if (address >= data && address < data + static_cast<uintptr_t>(b->words) * W)
                return true;
        }
        return false;
    }
};

// Everything written to a stream by `print`, read back.
template <typename Print>
std::string printed(Print print) {
    FILE* out = std::tmpfile();
    print(out);
    std::string text;
    std::rewind(out);
    for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
    std::fclose(out);
    return text;
}
