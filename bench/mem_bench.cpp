// Sized allocation through the memory manager, with the engine's pools,
// against the general heap for the same sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "support/mmi.h"

namespace {

const mmi_pool_def pool_table[] = {{80, 100, 50}, {8, 50, 50}};
const int pools_ready = mmi_init(2, pool_table);

struct memory_manager {
    static void* get(int32_t size) { return mmi_alloc(size); }
    static void put(void* block, int32_t size) { mmi_free(block, size); }
};

struct general_heap {
    static void* get(int32_t size) { return std::malloc(static_cast<std::size_t>(size)); }
    static void put(void* block, int32_t) { std::free(block); }
};

// One block taken and given back at a time.
template <typename Allocator>
void pair(benchmark::State& state) {
    auto size = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        void* block = Allocator::get(size);
        benchmark::DoNotOptimize(block);
        Allocator::put(block, size);
    }
    benchmark::DoNotOptimize(pools_ready);
}

// A batch outstanding at once, released newest first, as a list of names
// built and dropped.
template <typename Allocator>
void batch(benchmark::State& state) {
    constexpr int BATCH = 32;
    auto size = static_cast<int32_t>(state.range(0));
    void* blocks[BATCH];
    for (auto _ : state) {
        for (void*& block : blocks) block = Allocator::get(size);
        benchmark::DoNotOptimize(blocks);
        for (int i = BATCH; i-- > 0;) Allocator::put(blocks[i], size);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

BENCHMARK_TEMPLATE(pair, memory_manager)->Arg(8)->Arg(80);
BENCHMARK_TEMPLATE(pair, general_heap)->Arg(8)->Arg(80);
BENCHMARK_TEMPLATE(batch, memory_manager)->Arg(8)->Arg(80);
BENCHMARK_TEMPLATE(batch, general_heap)->Arg(8)->Arg(80);

}  // namespace
