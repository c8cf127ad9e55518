// Insertion and lookup of 100,000 random strings: the AVL tree against
// std::set<const char*> ordered by strcmp. Both hold pointers to the same
// strings, so both pay for the same comparisons and one allocation per
// element; the ratio of the times shows the cost of the tree itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/avl.h"

namespace {

// Builds one shared set of random words on first use and times two containers over it, each in an
// insertion and a lookup benchmark. The insertion benchmarks fill a fresh container per iteration
// and tear it down with the clock stopped; the lookup benchmarks fill one container before the
// loop and search it with copies of the keys. The containers store bare pointers, so the words
// must outlive them, which the static workload ensures.
constexpr int STRING_COUNT = 100000;

struct strcmp_less {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using string_set = std::set<const char*, strcmp_less>;

int compare_strings(void* key, void* data) {
    return std::strcmp(static_cast<const char*>(key), static_cast<const char*>(data));
}

// The strings to insert, and separate copies of them in another order to look up.
struct workload {
    std::vector<std::string> texts;
    std::vector<const char*> inserts;
    std::vector<const char*> lookups;
};

const workload& strings() {
    static const workload w = [] {
        workload out;
        std::mt19937 random(1234);
        std::uniform_int_distribution<int> length(6, 24);
        // Drawn as int because the standard does not define this distribution for char; the cast
        // below narrows the result.
        std::uniform_int_distribution<int> letter('a', 'z');
        out.texts.reserve(2 * STRING_COUNT);
        for (int i = 0; i < STRING_COUNT; ++i) {
            std::string text(length(random), ' ');
            for (char& c : text) c = static_cast<char>(letter(random));
            out.texts.push_back(text);
        }
        for (int i = 0; i < STRING_COUNT; ++i) out.texts.push_back(out.texts[i]);
        // Pointers are taken only after the last push_back, since growth of texts could move the
        // strings and, for short ones, their characters with them. Returning out moves or elides
        // the vector, so these pointers stay valid; a copy would leave them dangling.
        for (int i = 0; i < STRING_COUNT; ++i) {
            out.inserts.push_back(out.texts[i].c_str());
            out.lookups.push_back(out.texts[STRING_COUNT + i].c_str());
        }
        // The copies differ from the inserted keys in address and order, so a hit has to be found
        // by comparing text.
        std::shuffle(out.lookups.begin(), out.lookups.end(), random);
        return out;
    }();
    return w;
}

avl_node* avl_of(const std::vector<const char*>& keys) {
    avl_node* root = nullptr;
    // The root is taken from each call, as an insertion can change which node is on top. The cast
    // only fits the parameter type; compare_strings reads the keys as const.
    for (const char* key : keys) root = avl_insert(root, const_cast<char*>(key), compare_strings);
    return root;
}

void BM_avl_insert(benchmark::State& state) {
    const workload& w = strings();
    for (auto _ : state) {
        avl_node* root = avl_of(w.inserts);
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        avl_free(root, nullptr);
        state.ResumeTiming();
    }
    // One iteration counts as 100,000 items, so the reported rate is insertions per second.
    state.SetItemsProcessed(state.iterations() * STRING_COUNT);
}

void BM_set_insert(benchmark::State& state) {
    const workload& w = strings();
    for (auto _ : state) {
        auto* set = new string_set;
        for (const char* key : w.inserts) set->insert(key);
        benchmark::DoNotOptimize(set);
        state.PauseTiming();
        delete set;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * STRING_COUNT);
}

void BM_avl_find(benchmark::State& state) {
    const workload& w = strings();
    avl_node* root = avl_of(w.inserts);
    for (auto _ : state) {
        for (const char* key : w.lookups) {
            benchmark::DoNotOptimize(avl_find(root, const_cast<char*>(key), compare_strings));
        }
    }
    state.SetItemsProcessed(state.iterations() * STRING_COUNT);
    avl_free(root, nullptr);
}

void BM_set_find(benchmark::State& state) {
    const workload& w = strings();
    string_set set(w.inserts.begin(), w.inserts.end());
    for (auto _ : state) {
        for (const char* key : w.lookups) benchmark::DoNotOptimize(set.find(key));
    }
    state.SetItemsProcessed(state.iterations() * STRING_COUNT);
}

}  // namespace

BENCHMARK(BM_avl_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_set_insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_avl_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_set_find)->Unit(benchmark::kMillisecond);
