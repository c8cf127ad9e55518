#!/usr/bin/env bash
# The driver's benchmarks, side by side in one run, with ratios:
#
#   bench/run.sh [rounds]        (default 5 rounds; VELK_BENCH_BUILD names
#                                 another build directory, VELK_BENCH_CPU the
#                                 processor to pin to, VELK_BENCH_BASELINE a
#                                 velk of another commit to time beside it)
#
# 1. Builds of 1, 10, 100 and 400 C sources with a trivial tool (fast_tool)
#    against direct_spawn, which starts the same tools with the same command
#    files directly (vfork, execve and waitpid): the ratio is velk's overhead.
#    The temporary files lie in the build directory's file system, and for
#    100 and 400 sources once more on a memory file system (/dev/shm).
# 2. velk -v0 (commands shown, none started) with 100 and 1,000 sources
#    against gcc -### -c and clang -### -c on the same files.
# 3. One source with 1,000 and 10,000 -D options, on the command line and in
#    a command file, against gcc -### -c with the same options.
# 4. Peak memory (maximum resident set) of velk with 1,000 sources, -v0 and
#    a real build with the trivial tool.
# 5. Google Benchmark: one child start through plat_run against posix_spawn,
#    vfork+execve and fork+execve.
# 6. With VELK_BENCH_BASELINE: every command of velk in 1 to 4 is run with
#    the baseline velk too, in the same rounds, and velk's ratio to it is
#    given for each (a velk built with the bench preset of an earlier
#    commit, say, to show what a change did to every figure at once).
#
# Everything runs pinned to one processor. hyperfine times the commands of
# one comparison one after another; each comparison is repeated for several
# rounds with the order of its commands rotated, each round gives a ratio
# of medians, and the ratio reported is the median of the rounds' ratios,
# so that the drift of a busy machine cancels out. Only ratios measured in
# the same run mean anything; absolute times vary from minute to minute.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
rounds=${1:-5}

. "$top/bench/rounds.sh"
bench_build velk fast_tool fast_tool_record direct_spawn maxrss spawn_bench
for compiler in gcc clang; do
    command -v "$compiler" >/dev/null || { echo "bench: $compiler is needed" >&2; exit 1; }
done

velk=$build/bin/velk
baseline=""
if [ -n "${VELK_BENCH_BASELINE:-}" ]; then
    baseline=$(realpath "$VELK_BENCH_BASELINE")
    [ -x "$baseline" ] || { echo "bench: no program $baseline" >&2; exit 1; }
fi
fast_tools=$build/bench/tools-fast
record_tools=$build/bench/tools-record
direct=$build/bench/direct_spawn
maxrss=$build/bench/maxrss

# The last processor this process may run on.
allowed=$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)
cpu=${VELK_BENCH_CPU:-${allowed##*[,-]}}

work=$build/bench-run
rm -rf "$work"
mkdir -p "$work/src" "$work/tmp" "$work/plans"
cd "$work"
. "$top/bench/sources.sh"
bench_sources "$fast_tools"

results=$work/results.txt
: >"$results"


echo
echo "== bench: rounds $rounds, pinned to processor $cpu, load $(cut -d' ' -f1-3 /proc/loadavg)"

# 1. Builds against direct starts. The recording build writes the plan: the
# tool sequence and a copy of every command file.
for n in 1 10 100 400; do
    mkdir -p "plans/$n"
    VELK_BENCH_PLAN=$work/plans/$n VELKBIN=$record_tools "$velk" $(sources "$n") >/dev/null
    tools=$(wc -l <"plans/$n/plan")
    [ "$tools" -eq $((2 * n + 2)) ] || { echo "bench: $n sources made $tools tool runs" >&2; exit 1; }
    "$velk" $(sources "$n") >/dev/null
    "$direct" "$fast_tools" "plans/$n/plan"
    runs=$((n >= 100 ? 5 : 20))
    measure "build$n" "$runs" \
        "$velk $(sources "$n")" "$direct $fast_tools plans/$n/plan" \
        ${baseline:+"$baseline $(sources "$n")"}
done

# 1b. The same builds with the temporary files on a memory file system, for
# velk and for the recording of the baseline's plan alike: what remains of
# the overhead when creating and deleting files costs little. On a journalled
# disk file system a deletion can wait for the data a tool has just written
# (a tool that truncates an existing file has it written out at close).
shm_dir=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm_dir=$(mktemp -d /dev/shm/velk-bench.XXXXXX)
    trap 'rm -rf "$shm_dir"' EXIT
    for n in 100 400; do
        mkdir -p "plans/shm$n"
        TMPDIR=$shm_dir VELK_BENCH_PLAN=$work/plans/shm$n VELKBIN=$record_tools \
            "$velk" $(sources "$n") >/dev/null
        TMPDIR=$shm_dir measure "shm$n" 5 \
            "$velk $(sources "$n")" "$direct $fast_tools plans/shm$n/plan" \
            ${baseline:+"$baseline $(sources "$n")"}
    done
fi

# 2. Showing the commands of many sources.
for n in 100 1000; do
    measure "show$n" 10 "$velk -v0 $(sources "$n")" \
        "gcc -### -c $(sources "$n")" "clang -### -c $(sources "$n")" \
        ${baseline:+"$baseline -v0 $(sources "$n")"}
done

# 3. Many options. Short names keep 10,000 of them within the length the
# system allows for the one argument hyperfine gets.
options() { for ((i = 1; i <= $1; ++i)); do printf -- '-DS%d ' "$i"; done; }
for n in 0 1000 10000; do
    options "$n" >"options$n.txt"
    measure "options$n" 10 "$velk -v0 src/s1.c $(options "$n")" \
        "$velk -v0 src/s1.c -f options$n.txt" "gcc -### -c src/s1.c $(options "$n")" \
        ${baseline:+"$baseline -v0 src/s1.c $(options "$n")"} \
        ${baseline:+"$baseline -v0 src/s1.c -f options$n.txt"}
done

# 4. Peak memory, in KiB.
rss_show=$("$maxrss" "$velk" -v0 $(sources 1000))
rss_build=$("$maxrss" "$velk" $(sources 1000))
rss_one=$("$maxrss" "$velk" -v0 src/s1.c)
rss_gcc=$("$maxrss" gcc -### -c $(sources 1000) 2>/dev/null)
if [ -n "$baseline" ]; then
    base_show=$("$maxrss" "$baseline" -v0 $(sources 1000))
    base_build=$("$maxrss" "$baseline" $(sources 1000))
    base_one=$("$maxrss" "$baseline" -v0 src/s1.c)
fi

echo
echo "-- build with the trivial tool: velk against direct vfork + execve starts"
printf '%-12s %12s %12s   %s\n' sources velk direct "ratio velk/direct"
for n in 1 10 100 400; do
    printf '%-12s %s %s   %s\n' "$n" "$(ms "$(median_of "build$n" 0)")" \
        "$(ms "$(median_of "build$n" 1)")" "$(ratio_of "build$n" 0 1)"
done

if [ -n "$shm_dir" ]; then
    echo "   with the temporary files on a memory file system ($shm_dir):"
    for n in 100 400; do
        printf '%-12s %s %s   %s\n' "$n" "$(ms "$(median_of "shm$n" 0)")" \
            "$(ms "$(median_of "shm$n" 1)")" "$(ratio_of "shm$n" 0 1)"
    done
fi

echo
echo "-- commands shown (-v0) against gcc -### -c and clang -### -c"
printf '%-12s %12s %12s %12s   %-30s %s\n' sources velk gcc clang "ratio velk/gcc" "ratio velk/clang"
for n in 100 1000; do
    printf '%-12s %s %s %s   %-30s %s\n' "$n" "$(ms "$(median_of "show$n" 0)")" \
        "$(ms "$(median_of "show$n" 1)")" "$(ms "$(median_of "show$n" 2)")" \
        "$(ratio_of "show$n" 0 1)" "$(ratio_of "show$n" 0 2)"
done
for n in 100 1000; do
    awk -v n="$n" -v v="$(median_of "show$n" 0)" -v g="$(median_of "show$n" 1)" \
        -v c="$(median_of "show$n" 2)" 'BEGIN {
        printf "   per source at %d: velk %.1f us, gcc %.1f us, clang %.1f us\n",
            n, v / n * 1e6, g / n * 1e6, c / n * 1e6 }'
done

echo
echo "-- one source with many -D options (-v0; gcc -### -c)"
printf '%-12s %12s %12s %12s\n' options "velk line" "velk file" gcc
for n in 0 1000 10000; do
    printf '%-12s %s %s %s\n' "$n" "$(ms "$(median_of "options$n" 0)")" \
        "$(ms "$(median_of "options$n" 1)")" "$(ms "$(median_of "options$n" 2)")"
done
for i in 0 1 2; do
    name=("velk, command line" "velk, command file" "gcc -###")
    awk -v name="${name[i]}" -v t0="$(median_of options0 "$i")" \
        -v t1="$(median_of options1000 "$i")" -v t10="$(median_of options10000 "$i")" 'BEGIN {
        p1 = (t1 - t0) / 1000; p10 = (t10 - t0) / 10000
        printf "   per option, %-20s %6.2f us at 1,000, %6.2f us at 10,000 (10,000/1,000: %.2f)\n",
            name ":", p1 * 1e6, p10 * 1e6, p10 / p1 }'
done
awk -v v="$(median_of options10000 0)" -v v0="$(median_of options0 0)" \
    -v f="$(median_of options10000 1)" -v f0="$(median_of options0 1)" \
    -v g="$(median_of options10000 2)" -v g0="$(median_of options0 2)" 'BEGIN {
    printf "   per option at 10,000 against gcc: command line %.3f, command file %.3f\n",
        (v - v0) / (g - g0), (f - f0) / (g - g0) }'

echo
echo "-- peak memory (maximum resident set)"
awk -v a="$rss_show" -v b="$rss_build" -v c="$rss_one" -v g="$rss_gcc" 'BEGIN {
    printf "   velk -v0, 1,000 sources:          %7.2f MiB\n", a / 1024
    printf "   velk build, 1,000 sources:        %7.2f MiB (with the tools it waited for)\n", b / 1024
    printf "   velk -v0, 1 source:               %7.2f MiB\n", c / 1024
    printf "   gcc -### -c, 1,000 sources:       %7.2f MiB\n", g / 1024 }'

echo
echo "-- one child start (Google Benchmark, medians of 10 repetitions)"
taskset -c "$cpu" "$build/bench/spawn_bench" --benchmark_repetitions=10 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out_format=csv --benchmark_out="$work/spawn.csv" >/dev/null 2>&1
awk -F, '/_median"?,/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); t[$1] = $3 }
    END {
        for (name in t) printf "   %-16s %8.1f us   ratio to posix_spawn %.3f\n",
            name, t[name], t[name] / t["BM_posix_spawn"] }' "$work/spawn.csv" | sort

if [ -n "$baseline" ]; then
    echo
    echo "-- velk against the baseline $baseline"
    echo "   (ratio velk/baseline: median of the rounds' ratios, and their range)"
    for n in 1 10 100 400; do printf '   %-34s %s\n' "build, $n sources" "$(ratio_of "build$n" 0 2)"; done
    if [ -n "$shm_dir" ]; then
        for n in 100 400; do
            printf '   %-34s %s\n' "build, $n sources, memory fs" "$(ratio_of "shm$n" 0 2)"
        done
    fi
    for n in 100 1000; do printf '   %-34s %s\n' "-v0, $n sources" "$(ratio_of "show$n" 0 3)"; done
    for n in 0 1000 10000; do
        printf '   %-34s %s\n' "$n -D options, command line" "$(ratio_of "options$n" 0 3)"
        printf '   %-34s %s\n' "$n -D options, command file" "$(ratio_of "options$n" 1 4)"
    done
    awk -v a="$rss_show" -v b="$rss_build" -v c="$rss_one" \
        -v ba="$base_show" -v bb="$base_build" -v bc="$base_one" 'BEGIN {
        printf "   %-34s %.3f (%.2f against %.2f MiB)\n", "peak memory, -v0, 1,000 sources", a / ba, a / 1024, ba / 1024
        printf "   %-34s %.3f (%.2f against %.2f MiB)\n", "peak memory, build, 1,000 sources", b / bb, b / 1024, bb / 1024
        printf "   %-34s %.3f (%.2f against %.2f MiB)\n", "peak memory, -v0, 1 source", c / bc, c / 1024, bc / 1024 }'
fi
