// Appending to dstrings, on the engine's pools, against std::string.
#include <benchmark/benchmark.h>

#include <string>

#include "support/dstring.h"
#include "support/mmi.h"

namespace {

// Times two string types behind wrappers with the same add and text members, so the templates
// chars and texts run unchanged over either. Each iteration builds a string from empty, reads its
// text and destroys it, all inside the timed loop. The pools are set up during static
// initialization, before any benchmark runs.
const mmi_pool_def pool_table[] = {{80, 100, 50}, {8, 50, 50}};
const int pools_ready = mmi_init(2, pool_table);

const char* const words[] = {"-o", "file.obj", "-e", "C:\\work\\src\\main.c", "-Ms"};

struct with_dstring {
    dstring* ds = dstring_new("");
    ~with_dstring() { dstring_free(ds); }
    void add(char ch) { dstring_add_char(ds, ch); }
    void add(const char* text) { dstring_add(ds, text); }
    const char* text() { return dstring_text(ds); }
};

struct with_std_string {
    std::string s;
    void add(char ch) { s.push_back(ch); }
    void add(const char* text) { s += text; }
    const char* text() { return s.c_str(); }
};

// A string built of n characters.
template <typename String>
void chars(benchmark::State& state) {
    const auto n = state.range(0);
    for (auto _ : state) {
        String s;
        // Cycles through the alphabet: i = 27 gives 'b' again.
        for (int64_t i = 0; i < n; ++i) s.add(static_cast<char>('a' + i % 26));
        benchmark::DoNotOptimize(s.text());
    }
    state.SetItemsProcessed(state.iterations() * n);
    benchmark::DoNotOptimize(pools_ready);
}

// A command line built of n short words.
template <typename String>
void texts(benchmark::State& state) {
    const auto n = state.range(0);
    for (auto _ : state) {
        String s;
        // The 5 must match the length of words. With n = 4 the text is 30 characters and leaves
        // out "-Ms"; with n = 200 each word comes 40 times, 1,320 characters in all.
        for (int64_t i = 0; i < n; ++i) s.add(words[i % 5]);
        benchmark::DoNotOptimize(s.text());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK_TEMPLATE(chars, with_dstring)->Arg(16)->Arg(1000);
BENCHMARK_TEMPLATE(chars, with_std_string)->Arg(16)->Arg(1000);
BENCHMARK_TEMPLATE(texts, with_dstring)->Arg(4)->Arg(200);
BENCHMARK_TEMPLATE(texts, with_std_string)->Arg(4)->Arg(200);

}  // namespace
