#!/usr/bin/env bash
# C++ compile chains side by side, in the default mode (one instantiation per
# object, the instantiation directory in use), in one run, with ratios:
#
#   bench/cxx_parallel.sh [rounds]   (default 3 rounds; VELK_BENCH_BUILD names
#                                     another build directory;
#                                     VELK_BENCH_BASELINE names a velk of an
#                                     earlier commit to time beside it: its
#                                     -j in 1 and its lone velk -c in 3)
#
# 1. 64 C++ sources that share templates (each instantiates the same class
#    and function templates of one header) and take real compile time,
#    through the demonstration toolchain (g++ -S behind fenk, gcc -S and as
#    behind balk and tursk): velk -j1 against velk -j (one tool per
#    processor), each compiling and linking all 64 into one Intel hex file;
#    the files of both are compared byte for byte. From a timeline of one
#    run of each: how busy -j kept its slots during the chains, how long the
#    link steps after them took, and what -j would take with no slot idle.
# 2. The same 64 sources under make -j16 with one velk -c per source: the
#    default mode against --no_one_instantiation_per_object; the objects of
#    both are compared byte for byte.
# 3. What the shared instantiation files cost where the front end really
#    names them (the recording stand-in, whose tools take no time, so that
#    only velk's own work counts): one velk -c of a source naming four
#    instantiations, alone (its front end writes them in place; each is
#    compiled in a directory of the chain's own and renamed into place),
#    beside a build that holds the directory (its front end writes them into
#    a directory of its own) and with --no_one_instantiation_per_object (no
#    instantiations compiled at all, the floor).
# 4. How far the C++ chains overlap where every source names one shared
#    instantiation, apart from the machine's load: 64 sources through the
#    stand-in, whose front end sleeps 100 ms and every other tool 10 ms,
#    compiled (-c) with velk -j1 and velk -j (and the baseline's -j).
#
# The demonstration front end names no instantiation files (g++ instantiates
# templates inside each object), so 1 and 2 measure the chains of a C++
# build with the instantiation directory in use, not the compilation of
# instantiations; 3 measures that. As bench/parallel.sh: each comparison is
# repeated for several rounds with the order of its commands rotated, and
# the ratio reported is the median of the rounds' ratios of medians. Only
# ratios measured in the same run mean anything; the machine's load is
# printed with them.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
rounds=${1:-3}

. "$top/bench/rounds.sh"
bench_build velk velk_demo velk_standin
command -v make >/dev/null || { echo "bench: make is needed" >&2; exit 1; }

velk=$build/bin/velk
baseline=${VELK_BENCH_BASELINE:-}
demobin=$build/demobin
standins=$build/toolbin
processors=$(nproc)
allowed=$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)
cpu=${VELK_BENCH_CPU:-${allowed##*[,-]}}

work=$build/bench-cxx-parallel
rm -rf "$work"
mkdir -p "$work/src" "$work/tmp"
cd "$work"
unset VELKOPT
export TMPDIR=$work/tmp

# The templates every source instantiates, the same ones in each.
cat >src/shared.h <<'EOF'
template <int N> struct step {
    static int apply(int x) { return step<N - 1>::apply(x * 3 + N) ^ (x >> 1); }
};
template <> struct step<0> {
    static int apply(int x) { return x; }
};
template <typename T, int N> struct table {
    T v[N];
    T fold(T seed) const {
        T a = seed;
        for (int i = 0; i < N; ++i) a = a * 31 + v[i];
        return a;
    }
};
template <int K> int mixed(int x) {
    table<long, K> t{};
    for (int i = 0; i < K; ++i) t.v[i] = step<K % 97 + 40>::apply(x + i);
    return static_cast<int>(t.fold(x));
}
template <int... K> int all(int x) { return (mixed<K>(x) + ...); }
EOF
instances=$(seq -s, 1 120)
for ((i = 1; i <= 64; ++i)); do
    cat >"src/s$i.cpp" <<EOF
#include "shared.h"
int work$i(int x) { return all<$instances>(x + $i) + step<500>::apply(x - $i); }
EOF
done
printf 'int main() { return 0; }\n' >src/main.cpp
sources="src/main.cpp $(for ((i = 1; i <= 64; ++i)); do printf 'src/s%d.cpp ' "$i"; done)"

make_tree() {
    rm -rf "$work/$1"
    mkdir -p "$work/$1"
    cp -r "$work/src" "$work/$1/src"
}
build_with() {  # build_with <tree> <velk options...>
    local tree=$1
    shift
    (cd "$work/$tree" && rm -rf Template.dir *.obj *.ti prog.hex prog.map &&
        VELKBIN=$demobin "$velk" "$@" -ihex -o prog.hex $sources)
}
# One velk -c a source, under make; the link is not part of it.
cat >Makefile.inc <<EOF
OBJECTS := $(for ((i = 1; i <= 64; ++i)); do printf 's%d.obj ' "$i"; done)
all: \$(OBJECTS)
%.obj: src/%.cpp
	VELKBIN=$demobin $velk \$(MODE) -c \$<
EOF
make_with() {  # make_with <tree> <velk mode words>
    (cd "$work/$1" && rm -rf Template.dir *.obj *.ti && make -s -f ../Makefile.inc -j16 MODE="$2")
}

# The outputs of each way, before the timings: identical files. These two
# runs also write a timeline each (outside the trees), from which the report
# tells where the time of -j goes.
make_tree seq && build_with seq -j1 -trace "$work/seq.json" >"$work/seq.out" 2>&1
make_tree par && build_with par -j -trace "$work/par.json" >"$work/par.out" 2>&1
masked() { sed 's/cc[0-9a-z]\{6\}/ccXXXXXX/g' "$1"; }
diff -r -x '*.map' -x '*.ti' "$work/seq" "$work/par" >/dev/null &&
    cmp -s <(masked "$work/seq/prog.map") <(masked "$work/par/prog.map") ||
    { echo "bench: the files of -j differ from those of -j1" >&2; exit 1; }
cmp -s "$work/seq.out" "$work/par.out" || { echo "bench: -j shows other output than -j1" >&2; exit 1; }
make_tree make-default && make_with make-default ""
make_tree make-plain && make_with make-plain --no_one_instantiation_per_object
for ((i = 1; i <= 64; ++i)); do
    cmp -s "$work/make-default/s$i.obj" "$work/make-plain/s$i.obj" ||
        { echo "bench: s$i.obj differs between the modes" >&2; exit 1; }
done

# The stand-in's source: four instantiations; the directory another build
# holds is that of a second tree, whose lock file the benchmark holds.
mkdir -p "$work/inst-alone" "$work/inst-beside/Template.dir"
for tree in inst-alone inst-beside; do
    printf 'instantiate vec\ninstantiate map\ninstantiate list\ninstantiate set\n' >"$work/$tree/a.cpp"
done
exec {holder}>"$work/inst-beside/Template.dir.own"
flock -x "$holder"

results=$work/results.txt
: >"$results"
warmup=1
ms_digits=1

timed_build() {  # timed_build <tree> <velk> <velk options...>: the command that measure runs
    local tree=$1 driver=$2
    shift 2
    echo "bash -c 'cd $work/$tree && rm -rf Template.dir *.obj *.ti && VELKBIN=$demobin $driver $* -ihex -o prog.hex $sources'"
}
chains=("$(timed_build seq "$velk" -j1)" "$(timed_build par "$velk" -j)")
shared=("bash -c 'cd $work/inst-alone && $velk -c a.cpp'"
        "bash -c 'cd $work/inst-beside && $velk -c a.cpp'"
        "bash -c 'cd $work/inst-alone && $velk --no_one_instantiation_per_object -c a.cpp'")
mkdir -p "$work/sleepy"
for ((i = 1; i <= 64; ++i)); do
    printf 'instantiate shared\ninstantiate own%d\n' "$i" >"$work/sleepy/s$i.cpp"
done
sleepy_sources=$(for ((i = 1; i <= 64; ++i)); do printf 's%d.cpp ' "$i"; done)
sleepy_build() {  # sleepy_build <velk> <velk options...>: the command that measure runs
    local driver=$1
    shift
    echo "bash -c 'cd $work/sleepy && rm -rf Template.dir *.obj *.ti && VELKBIN=$standins $driver $* -c $sleepy_sources'"
}
sleepy=("$(sleepy_build "$velk" -j1)" "$(sleepy_build "$velk" -j)")
if [ -n "$baseline" ]; then
    sleepy+=("$(sleepy_build "$baseline" -j)")
    make_tree base
    chains+=("$(timed_build base "$baseline" -j)")
    mkdir -p "$work/inst-base"
    cp "$work/inst-alone/a.cpp" "$work/inst-base/a.cpp"
    shared+=("bash -c 'cd $work/inst-base && $baseline -c a.cpp'")
fi

# Where the time of -j goes, from the timelines of the untimed runs: the
# compile chains (how many of the slots their tools kept busy), the link
# steps after them (one after another, each waiting for the one before); what
# -j would take with no slot idle (the tools of the chains of -j1 shared out
# evenly between the processors, then the link steps of -j); and the
# schedule's own rule replayed with the tool times of -j1 (every chain's
# first tool before the later tools of those under way, at most eight chains
# a slot begun; then -j1's link steps): what -j reaches where tools side by
# side run as fast as alone, whatever the machine's load.
trace_summary() {  # trace_summary <-j1 timeline> <-j timeline> <processors>
    python3 - "$@" <<'EOF'
import heapq, json, sys

def tool_runs(name):
    runs = sorted((e for e in json.load(open(name)) if e.get("ph") == "X"), key=lambda e: e["ts"])
    # The link steps begin with the first tool that belongs to no source's
    # chain (the pre-linker, or the first link).
    link = min(e["ts"] for e in runs if e["args"].get("source") is None)
    return runs, link

def phases(name):
    runs, link = tool_runs(name)
    start = runs[0]["ts"]
    end = max(e["ts"] + e["dur"] for e in runs)
    busy = sum(e["dur"] for e in runs if e["ts"] < link)
    return (end - start) / 1e6, (link - start) / 1e6, busy / 1e6, (end - link) / 1e6

def replayed(name, slots):
    runs, link = tool_runs(name)
    chains = {}
    for e in runs:
        if e["ts"] < link:
            chains.setdefault(e["args"]["source"], []).append(e["dur"] / 1e6)
    steps = list(chains.values())
    unstarted, ready, running = list(range(len(steps))), [], []
    done, now, begun = [0] * len(steps), 0.0, 0
    while unstarted or ready or running:
        while len(running) < slots and (unstarted or ready):
            if unstarted and (not ready or begun < 8 * slots):
                chain = unstarted.pop(0)
                begun += 1
            else:
                chain = heapq.heappop(ready)
            heapq.heappush(running, (now + steps[chain][done[chain]], chain))
        now, chain = heapq.heappop(running)
        done[chain] += 1
        if done[chain] < len(steps[chain]):
            heapq.heappush(ready, chain)
        else:
            begun -= 1
    return now + sum(e["dur"] for e in runs if e["ts"] >= link) / 1e6

seq_wall, _, seq_busy, _ = phases(sys.argv[1])
wall, chains, busy, link = phases(sys.argv[2])
slots = int(sys.argv[3])
best = seq_busy / slots + link
model = replayed(sys.argv[1], slots)
print(f"   one traced run of -j: {wall:.2f} s, the chains {chains:.2f} s with on average "
      f"{busy / chains:.1f} of {slots} slots busy, the link steps after them {link:.2f} s")
print(f"   with no slot idle (the tools of -j1's chains shared by {slots} processors, then those "
      f"link steps): {best:.2f} s, a speed-up of {seq_wall / best:.2f} = {seq_wall / best / slots:.2f} x")
print(f"   the schedule replayed with -j1's tool times on {slots} slots: {model:.2f} s, a speed-up "
      f"of {seq_wall / model:.2f} = {seq_wall / model / slots:.2f} x")
EOF
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
pinned=0 measure chains 2 "${chains[@]}"
pinned=0 measure make 2 \
    "bash -c 'cd $work/make-default && rm -rf Template.dir *.obj *.ti && make -s -f ../Makefile.inc -j16 MODE='" \
    "bash -c 'cd $work/make-plain && rm -rf Template.dir *.obj *.ti && make -s -f ../Makefile.inc -j16 MODE=--no_one_instantiation_per_object'"
# Given here, not in the commands: hyperfine's table quotes a command with a
# comma, which the rounds' reader would split.
export VELK_STANDIN_SLEEP='fenk=100,*=10'
pinned=0 measure sleepy 1 "${sleepy[@]}"
unset VELK_STANDIN_SLEEP
export VELKBIN=$standins
measure shared 30 "${shared[@]}"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "== bench: C++ compile chains, rounds $rounds, $processors processors"
echo "   load average before: $load_before, after: $load_after"
echo
echo "-- 64 C++ sources sharing templates, real compile time (demonstration toolchain), identical files"
printf '%-44s %s\n' "velk -j1" "$(ms "$(median_of chains 0)")"
printf '%-44s %s   ratio -j1/-j: %s\n' "velk -j ($processors)" "$(ms "$(median_of chains 1)")" \
    "$(ratio_of chains 0 1)"
awk -v r="$(ratio_of chains 0 1 | cut -d' ' -f1)" -v p="$processors" 'BEGIN {
    printf "   speed-up of -j: %.2f, that is %.2f x the number of processors (aim: 0.75)\n", r, r / p }'
if [ -n "$baseline" ]; then
    printf '%-44s %s   ratio -j1/baseline -j: %s\n' "baseline velk -j ($processors)" \
        "$(ms "$(median_of chains 2)")" "$(ratio_of chains 0 2)"
fi
trace_summary "$work/seq.json" "$work/par.json" "$processors"
echo
echo "-- make -j16, one velk -c a source, the same 64 sources, identical objects"
printf '%-44s %s\n' "default mode" "$(ms "$(median_of make 0)")"
printf '%-44s %s   ratio default/plain: %s (aim: at most 1.05)\n' \
    "--no_one_instantiation_per_object" "$(ms "$(median_of make 1)")" "$(ratio_of make 0 1)"
echo
echo "-- one velk -c of a source naming 4 instantiations (stand-in tools), pinned to processor $cpu"
printf '%-44s %s\n' "alone: front end in place" "$(ms "$(median_of shared 0)")"
printf '%-44s %s   ratio beside/alone: %s\n' "beside a holder: front end apart" \
    "$(ms "$(median_of shared 1)")" "$(ratio_of shared 1 0)"
printf '%-44s %s   ratio alone/none: %s\n' "--no_one_instantiation_per_object" \
    "$(ms "$(median_of shared 2)")" "$(ratio_of shared 0 2)"
if [ -n "$baseline" ]; then
    printf '%-44s %s   ratio alone/baseline: %s\n' "baseline velk, alone (compiles in place)" \
        "$(ms "$(median_of shared 3)")" "$(ratio_of shared 0 3)"
fi
echo
echo "-- 64 sources naming one shared instantiation, stand-in front end 100 ms, other tools 10 ms"
printf '%-44s %s\n' "velk -j1 -c" "$(ms "$(median_of sleepy 0)")"
printf '%-44s %s   ratio -j1/-j: %s\n' "velk -j -c ($processors)" "$(ms "$(median_of sleepy 1)")" \
    "$(ratio_of sleepy 0 1)"
if [ -n "$baseline" ]; then
    printf '%-44s %s   ratio -j1/baseline -j: %s\n' "baseline velk -j -c" \
        "$(ms "$(median_of sleepy 2)")" "$(ratio_of sleepy 0 2)"
fi
