#!/usr/bin/env bash
# velk's own cost in a sequential build: builds of 1, 100 and 1,000 C
# sources with the trivial tool, the temporary files in the build directory,
# against direct_spawn, which starts the same tools with the same command
# files directly (vfork, execve and waitpid). The tools find the files they
# write as they find them in velk's build: a temporary file exists and is
# empty, as velk reserves it (direct_spawn's lie in a directory of their
# own, and each run starts with them made empty again, untimed), and an
# object exists from the run before. velk's temporary directory holds none
# of direct_spawn's files. The row "file work alone" is the floor the file
# system sets: the processor time of the file work velk's protocol asks for
# (command files and assembly temporaries created, written and deleted;
# file_floor), added to the direct start. The row "files in memory" is the
# first velk's build with the temporary files of both on /dev/shm: velk's
# own part, where a deletion does not wait for the disk. Several velk programs can be
# timed side by side in the same run (each labelled), so that the ratios of
# builds from different commits, or of different presets, compare.
#
#   bench/own_cost.sh [rounds] [label=velk ...]   (default 3 rounds; the
#                                                  bench build's velk)
#
# VELK_BENCH_BUILD names another build directory for the tools, VELK_BENCH_CPU
# the processor to pin to, VELK_BENCH_SIZES the source counts ("1 100 1000").
# Rounds, rotation and medians as in bench/run.sh (bench/rounds.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
rounds=${1:-3}
shift || true

build=${VELK_BENCH_BUILD:-$top/build/bench}
[ -f "$build/CMakeCache.txt" ] || cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target velk fast_tool fast_tool_record direct_spawn file_floor >/dev/null
labels=() programs=()
for given in "$@"; do
    labels+=("${given%%=*}")
    programs+=("$(realpath "${given#*=}")")
done
if [ ${#programs[@]} -eq 0 ]; then
    labels=(velk)
    programs=("$build/bin/velk")
fi

record_tools=$build/bench/tools-record
direct=$build/bench/direct_spawn
allowed=$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)
cpu=${VELK_BENCH_CPU:-${allowed##*[,-]}}

work=$build/own-cost-run
rm -rf "$work"
mkdir -p "$work/plans"
cd "$work"
. "$top/bench/sources.sh"
bench_sources "$build/bench/tools-fast"
results=$work/results.txt
: >"$results"
. "$top/bench/rounds.sh"

sizes=${VELK_BENCH_SIZES:-1 100 1000}
shm=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm=$(mktemp -d /dev/shm/velk-own-cost.XXXXXX)
    trap 'rm -rf "$shm"' EXIT
fi
echo "== own cost: rounds $rounds, pinned to processor $cpu, load $(cut -d' ' -f1-3 /proc/loadavg)"
for n in $sizes; do
    mkdir -p "plans/$n/tmp"
    VELK_BENCH_PLAN=$work/plans/$n TMPDIR=$work/plans/$n/tmp VELKBIN=$record_tools \
        "$build/bin/velk" $(sources "$n") >/dev/null
    commands=()
    for velk in "${programs[@]}"; do commands+=("$velk $(sources "$n")"); done
    commands+=("$direct $VELKBIN plans/$n/plan")
    runs=$((n >= 1000 ? 3 : n >= 100 ? 5 : 30))
    # What direct_spawn's tools wrote last time is what velk reserves: an
    # empty file under each temporary name.
    prepare="find $work/plans/$n/tmp -type f -exec truncate -s 0 {} +"
    measure "build$n" "$runs" "${commands[@]}"
    floor[n]=$(taskset -c "$cpu" "$build/bench/file_floor" "$TMPDIR" "$n" "$runs" | cut -d' ' -f2)
    # The same build of the first velk with the temporary files on a memory
    # file system, for the direct start's tools too: velk's own part without
    # what the disk's file system adds to creating and deleting files.
    if [ -n "$shm" ]; then
        mkdir -p "$shm/plans/$n/tmp" "$shm/tmp"
        VELK_BENCH_PLAN=$shm/plans/$n TMPDIR=$shm/plans/$n/tmp VELKBIN=$record_tools \
            "$build/bin/velk" $(sources "$n") >/dev/null
        prepare="find $shm/plans/$n/tmp -type f -exec truncate -s 0 {} +"
        TMPDIR=$shm/tmp measure "shm$n" "$runs" "${programs[0]} $(sources "$n")" \
            "$direct $VELKBIN $shm/plans/$n/plan"
    fi
done
prepare=

reference=${#programs[@]}
echo
printf '%-28s' "ratio to the direct start"
for n in $sizes; do printf '%24s' "$n sources"; done
echo
for ((k = 0; k < ${#programs[@]}; ++k)); do
    printf '%-28s' "${labels[k]}"
    for n in $sizes; do printf '%24s' "$(ratio_of "build$n" "$k" "$reference" | cut -d' ' -f1) "; done
    echo
done
printf '%-28s' "file work alone"
for n in $sizes; do
    printf '%24s' "$(awk -v f="${floor[n]}" -v d="$(median_of "build$n" "$reference")" \
        'BEGIN { printf "%.3f ", 1 + f / 1000 / d }')"
done
echo
if [ -n "$shm" ]; then
    printf '%-28s' "${labels[0]}, files in memory"
    for n in $sizes; do printf '%24s' "$(ratio_of "shm$n" 0 1 | cut -d' ' -f1) "; done
    echo
fi
printf '%-28s' "direct start (ms)"
for n in $sizes; do printf '%24s' "$(ms "$(median_of "build$n" "$reference")") "; done
echo
