// Option processing at 1,000 and 10,000 options: the same option repeated
// (every recompile duplicate check hits) and distinct options (every check
// misses and the record grows). The time per option must stay flat as the
// count grows tenfold.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/arguments.h"
#include "engine/engine.h"
#include "engine/main_flow.h"
#include "engine/options.h"
#include "platform/platform.h"
#include "target/m16c.h"

namespace {

// Feeds a generated command line through the engine's option processing and times only that loop.
// process_all builds the words once; each iteration then starts the engine, hands it the words,
// drains next_argument into process_option and stops the engine, with the clock paused for all but
// the draining.
std::vector<std::string> repeated_options(int count) {
    return std::vector<std::string>(static_cast<size_t>(count), "-DX");
}

std::vector<std::string> distinct_options(int count) {
    std::vector<std::string> options;
    for (int i = 0; i < count; ++i) options.push_back("-DX" + std::to_string(i));
    return options;
}

// The part of engine_init that option processing needs.
void start_engine() {
    engine_reset();
    build_option_list();
    engine_create_lists();
}

void process_all(benchmark::State& state, std::vector<std::string> (*make)(int)) {
    plat_setenv("VELKOPT", "");
    hooks = engine_hooks{};
    set_cc_option_tables(m16c_option_table, nullptr);
    set_cc_option_func(m16c_option);

    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> words = make(count);
    words.insert(words.begin(), "velk");
    std::vector<char*> vector;
    for (std::string& word : words) vector.push_back(word.data());
    vector.push_back(nullptr);

    for (auto _ : state) {
        state.PauseTiming();
        start_engine();
        arguments_prepare(static_cast<int>(words.size()), vector.data());
        state.ResumeTiming();

        while (const char* argument = next_argument()) process_option(argument);

        state.PauseTiming();
        benchmark::DoNotOptimize(strlist_count(eng.recompile_opts));
        engine_reset();
        state.ResumeTiming();
    }
    state.counters["per_option"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_repeated_option(benchmark::State& state) {
    process_all(state, repeated_options);
}
void BM_distinct_options(benchmark::State& state) {
    process_all(state, distinct_options);
}

}  // namespace

BENCHMARK(BM_repeated_option)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_distinct_options)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
