// Expanding a command file of a million arguments, against plain word counts
// of the same file: what the reader costs beyond reading the bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "platform/platform.h"
#include "startup/argfile.h"

namespace {

constexpr int ARGUMENT_COUNT = 1000000;

// The command file, written once per run and removed at its end. One argument
// in five is quoted; none holds white space, so a word count equals the
// argument count.
class command_file {
   public:
    command_file() {
        std::random_device random;
        name_ = (std::filesystem::temp_directory_path() /
                 ("velk_argfile_bench_" + std::to_string(random())))
                    .string();
        std::FILE* out = plat_create_stream(name_.c_str());
        if (out == nullptr) return;
        for (int i = 0; i < ARGUMENT_COUNT; ++i) {
            switch (i % 5) {
                case 0:
                    std::fprintf(out, "-DSYMBOL_%d=%d\n", i, i % 97);
                    break;
                case 1:
                    std::fprintf(out, "src\\module_%d.c ", i);
                    break;
                case 2:
                    std::fprintf(out, "\"-IC:\\include\\dir_%d\\\"\n", i);
                    break;
                case 3:
                    std::fprintf(out, "-O%d ", i % 3);
                    break;
                default:
                    std::fprintf(out, "obj/file_%d.obj\n", i);
                    break;
            }
        }
        std::fclose(out);
    }
    ~command_file() { plat_delete_file(name_.c_str()); }
    command_file(const command_file&) = delete;
    command_file& operator=(const command_file&) = delete;

    const std::string& name() const { return name_; }

   private:
    std::string name_;
};

const std::string& bench_file_name() {
    static command_file file;
    return file.name();
}

void BM_argfile_expand(benchmark::State& state) {
    std::string program = "bench";
    std::string option = "-f";
    std::string file = bench_file_name();
    int arguments = 0;
    for (auto _ : state) {
        char* given[] = {program.data(), option.data(), file.data(), nullptr};
        int argc = 3;
        char** argv = given;
        argfile_expand(&argc, &argv);
        benchmark::DoNotOptimize(argv);
        state.PauseTiming();
        arguments = argc - 1;
        argfile_free_argv(argc, argv);
        state.ResumeTiming();
    }
    state.counters["arguments"] = arguments;
}

// The words of a text fed to it one character at a time, as wc -w counts them.
struct word_counter {
    long words = 0;
    bool in_word = false;

    void feed(int c) {
        bool white = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!white && !in_word) ++words;
        in_word = !white;
    }
};

// Counts the words of the command file with the given way of reading it.
template <typename Reader>
void count_words(benchmark::State& state, Reader read_all) {
    long words = 0;
    for (auto _ : state) {
        std::FILE* in = plat_open_stream(bench_file_name().c_str(), "r");
        if (in == nullptr) {
            state.SkipWithError("cannot open the command file");
            return;
        }
        word_counter counter;
        read_all(in, counter);
        std::fclose(in);
        words = counter.words;
        benchmark::DoNotOptimize(words);
    }
    state.counters["arguments"] = static_cast<double>(words);
}

// Blocks read with fread: the cheapest way through the bytes.
void BM_word_count_fread(benchmark::State& state) {
    count_words(state, [](std::FILE* in, word_counter& counter) {
        static char block[1 << 16];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
            for (std::size_t i = 0; i < got; ++i)
                counter.feed(static_cast<unsigned char>(block[i]));
        }
    });
}

// Character by character with getc.
void BM_word_count_getc(benchmark::State& state) {
    count_words(state, [](std::FILE* in, word_counter& counter) {
        int c;
        while ((c = std::getc(in)) != EOF) counter.feed(c);
    });
}

// Character by character as the reader reads: plat_stream_getc, which takes
// no lock where the system lets it.
void BM_word_count_plat_stream_getc(benchmark::State& state) {
    count_words(state, [](std::FILE* in, word_counter& counter) {
        int c;
        while ((c = plat_stream_getc(in)) != EOF) counter.feed(c);
    });
}

}  // namespace

BENCHMARK(BM_argfile_expand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_count_fread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_count_getc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_word_count_plat_stream_getc)->Unit(benchmark::kMillisecond);
