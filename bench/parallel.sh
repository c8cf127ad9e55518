#!/usr/bin/env bash
# Compile chains side by side (-j) against the sequential build, in one run,
# with ratios:
#
#   bench/parallel.sh [rounds]   (default 3 rounds; VELK_BENCH_BUILD names
#                                 another build directory; VELK_BENCH_BASELINE
#                                 names another velk to compare -j1 with
#                                 than the one bench/baseline.sh builds from
#                                 the commit before -j)
#
# 1. 64 C sources that each take real compile time, through the
#    demonstration toolchain (gcc -S and as behind balk and tursk), linked
#    into one Intel hex file: velk -j1, velk -j (one tool per processor) and
#    make -j<processors> with one velk -c per source and one velk for the
#    link. Every way's files are compared byte for byte with -j1's.
# 2. The trivial tool (bench/fast_tool): 100 sources with -j1 against the
#    build without the option and against the baseline velk, all pinned to
#    one processor; one source with -j<processors> against -j1.
# 3. Peak memory (maximum resident set) of a 1,000-source -j build with the
#    trivial tool.
#
# hyperfine times the commands of one comparison one after another; each
# comparison is repeated for several rounds with the order of its commands
# rotated, each round gives a ratio of medians, and the ratio reported is
# the median of the rounds' ratios. Only ratios measured in the same run mean
# anything: on a machine shared with other work the absolute times, and the
# speed-up of -j, depend on how many processors are free at the time.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
rounds=${1:-3}

. "$top/bench/rounds.sh"
bench_build velk velk_demo fast_tool maxrss
command -v make >/dev/null || { echo "bench: make is needed" >&2; exit 1; }

velk=$build/bin/velk
demobin=$build/demobin
fast_tools=$build/bench/tools-fast
maxrss=$build/bench/maxrss
# The sequential driver of the commit before -j, built in a scratch tree
# (bench/baseline.sh), unless another is named.
baseline=${VELK_BENCH_BASELINE:-$(bash bench/baseline.sh)}
processors=$(nproc)

allowed=$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)
cpu=${VELK_BENCH_CPU:-${allowed##*[,-]}}

work=$build/bench-parallel
rm -rf "$work"
mkdir -p "$work/src" "$work/tmp"
cd "$work"
unset VELKOPT
export TMPDIR=$work/tmp

# Sources with real compile time: loops that gcc -O2 works on for a while.
for ((i = 1; i <= 64; ++i)); do
    {
        for ((f = 0; f < 12; ++f)); do
            cat <<EOF
static int table${f}[64];
int work${i}_${f}(int n) {
    int acc = ${i};
    for (int k = 0; k < n; ++k) {
        for (int j = 0; j < 64; ++j) {
            table${f}[j] = table${f}[(j * 7 + k) & 63] + k * j + acc;
            acc ^= table${f}[j] << (j & 7);
            if (acc & 1) acc += j * ${f}; else acc -= k;
        }
    }
    return acc;
}
EOF
        done
    } >"src/s$i.c"
done
printf 'int main(void) { return 0; }\n' >src/main.c
real_sources="src/main.c $(for ((i = 1; i <= 64; ++i)); do printf 'src/s%d.c ' "$i"; done)"

# One directory per way of building, each started from its sources only.
make_tree() {
    rm -rf "$work/$1"
    mkdir -p "$work/$1"
    cp -r "$work/src" "$work/$1/src"
}
# The make build links the objects in the order velk links them.
objects="main.obj $(for ((i = 1; i <= 64; ++i)); do printf 's%d.obj ' "$i"; done)"
cat >Makefile.inc <<EOF
OBJECTS := $objects
all: prog.hex
%.obj: src/%.c
	VELKBIN=$demobin $velk -O2 -c \$<
prog.hex: \$(OBJECTS)
	VELKBIN=$demobin $velk -O2 -ihex -o prog.hex \$(OBJECTS)
EOF

build_with() {  # build_with <tree> <velk options...>
    local tree=$1
    shift
    (cd "$work/$tree" && VELKBIN=$demobin "$velk" "$@" -O2 -ihex -o prog.hex $real_sources)
}

# The outputs of each way, before the timings: identical files.
make_tree seq && build_with seq -j1 >"$work/seq.out" 2>&1
make_tree par && build_with par -j >"$work/par.out" 2>&1
make_tree make && (cd "$work/make" && make -s -f ../Makefile.inc -j"$processors" >/dev/null)
# The map file names the temporary linked file, whose name comes from the
# clock in any run: masked.
masked() { sed 's/cc[0-9a-z]\{6\}/ccXXXXXX/g' "$1"; }
for tree in par make; do
    diff -r -x '*.map' "$work/seq" "$work/$tree" >/dev/null &&
        cmp -s <(masked "$work/seq/prog.map") <(masked "$work/$tree/prog.map") ||
        { echo "bench: the files of $tree differ from those of -j1" >&2; exit 1; }
done
cmp -s "$work/seq.out" "$work/par.out" || { echo "bench: -j shows other output than -j1" >&2; exit 1; }

results=$work/results.txt
: >"$results"

warmup=1
ms_digits=1

echo
echo "== bench: parallel compile chains, rounds $rounds, $processors processors, load $(cut -d' ' -f1-3 /proc/loadavg)"

# 1. Real compile time. Each command builds in a tree of its own, which the
# next run of the same command overwrites.
pinned=0 measure real 3 \
    "bash -c 'cd $work/seq && VELKBIN=$demobin $velk -j1 -O2 -ihex -o prog.hex $real_sources'" \
    "bash -c 'cd $work/par && VELKBIN=$demobin $velk -j -O2 -ihex -o prog.hex $real_sources'" \
    "bash -c 'cd $work/make && rm -f *.obj prog.hex && make -s -f ../Makefile.inc -j$processors'"

# 2. The trivial tool.
mkdir -p "$work/trivial"
for ((i = 1; i <= 1000; ++i)); do
    printf 'int f%d(int x) { return x + %d; }\n' "$i" "$i" >"$work/trivial/s$i.c"
done
trivial() { for ((i = 1; i <= $1; ++i)); do printf 'trivial/s%d.c ' "$i"; done; }
export VELKBIN=$fast_tools
overhead=("$velk -j1 $(trivial 100)" "$velk $(trivial 100)")
[ -n "$baseline" ] && overhead+=("$baseline $(trivial 100)")
measure overhead 10 "${overhead[@]}"
measure one 30 "$velk -j$processors trivial/s1.c" "$velk -j1 trivial/s1.c"

# 3. Peak memory, in KiB.
rss_parallel=$("$maxrss" "$velk" -j $(trivial 1000))
rss_sequential=$("$maxrss" "$velk" $(trivial 1000))

echo
echo "-- 64 sources with real compile time (demonstration toolchain), identical files"
printf '%-34s %s\n' "velk -j1" "$(ms "$(median_of real 0)")"
printf '%-34s %s   ratio -j1/-j: %s\n' "velk -j ($processors)" "$(ms "$(median_of real 1)")" \
    "$(ratio_of real 0 1)"
printf '%-34s %s   ratio -j1/make: %s\n' "make -j$processors, one velk a source" \
    "$(ms "$(median_of real 2)")" "$(ratio_of real 0 2)"
awk -v r="$(ratio_of real 0 1 | cut -d' ' -f1)" -v p="$processors" 'BEGIN {
    printf "   speed-up of -j: %.2f, that is %.2f x the number of processors (aim: 0.75)\n", r, r / p }'

echo
echo "-- trivial tool, pinned to processor $cpu"
printf '%-34s %s\n' "100 sources, -j1" "$(ms "$(median_of overhead 0)")"
printf '%-34s %s   ratio -j1/none: %s\n' "100 sources, no -j" "$(ms "$(median_of overhead 1)")" \
    "$(ratio_of overhead 0 1)"
if [ -n "$baseline" ]; then
    printf '%-34s %s   ratio -j1/baseline: %s\n' "100 sources, baseline velk" \
        "$(ms "$(median_of overhead 2)")" "$(ratio_of overhead 0 2)"
fi
printf '%-34s %s   ratio -j%s/-j1: %s\n' "1 source, -j$processors" "$(ms "$(median_of one 0)")" \
    "$processors" "$(ratio_of one 0 1)"

echo
echo "-- peak memory (maximum resident set, with the tools waited for)"
awk -v a="$rss_parallel" -v b="$rss_sequential" 'BEGIN {
    printf "   velk -j, 1,000 sources:   %7.2f MiB\n", a / 1024
    printf "   velk, 1,000 sources:      %7.2f MiB\n", b / 1024 }'
