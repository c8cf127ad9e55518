#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz"), replays every seed input and every
# regression case once, and, when asked for a time, fuzzes each target for
# that many seconds.
#
#   scripts/fuzz.sh                     build and replay
#   scripts/fuzz.sh --time 60 [name..]  then fuzz each target (or the named
#                                       ones: argfile, options, ...) 60 s
#   FUZZ_SECONDS=60 scripts/fuzz.sh     the same as --time 60
#
# Settings from the environment: FUZZ_RSS_MB (memory limit per target,
# default 2048), FUZZ_TIMEOUT (seconds one input may take, default 10).
#
# The targets run side by side, each in a scratch directory of its own; the
# inputs they find go to the scratch directory, never into the repository.
# A crash, a timeout or an input over the memory limit fails the script; its
# input is minimised and kept, with the command that puts it among the
# regression cases (fuzz/regressions/<name>/), where every later run of this
# script replays it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-0}
rss_mb=${FUZZ_RSS_MB:-2048}
timeout=${FUZZ_TIMEOUT:-10}
names=()
while [ $# -gt 0 ]; do
    case "$1" in
        --time) seconds=${2:?--time needs a number of seconds}; shift 2 ;;
        --time=*) seconds=${1#--time=}; shift ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
        *) names+=("$1"); shift ;;
    esac
done
if [ ${#names[@]} -eq 0 ]; then
    for source in "$root"/fuzz/*_fuzz.cpp; do
        name=$(basename "$source" _fuzz.cpp)
        names+=("$name")
    done
fi

bash "$root/scripts/install-deps.sh"
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# A memory file system when there is one: the targets write small files for
# every input.
scratch_base=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/velk-fuzz.XXXXXX")
keep_scratch=0
trap '[ $keep_scratch -eq 1 ] || rm -rf "$scratch"' EXIT

# The seed corpus and the regression cases of a target, those that exist. A
# target on disk (<name>_disk) shares those of its twin in memory, <name>.
input_dirs() {
    local name=${1%_disk} dir
    for dir in "$root/fuzz/corpus/$name" "$root/fuzz/regressions/$name"; do
        [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ] && echo "$dir"
    done
    return 0
}

# Runs a target with the options common to every run: its own scratch
# directory, the limits, failing inputs into its artifact directory. Standard
# output and error of the code under test are closed (the engine prints a
# message for almost every input); the fuzzer's and the sanitizers' reports
# stay.
run_target() {
    local name=$1
    shift
    TMPDIR="$scratch/$name/tmp" "$root/build/fuzz/fuzz/${name}_fuzz" -close_fd_mask=3 \
        -timeout="$timeout" -rss_limit_mb="$rss_mb" -artifact_prefix="$scratch/$name/artifacts/" "$@"
}

failed=()

# Minimises what a failed run left and says how to keep it.
report_failure() {
    local name=$1 artifact minimised
    failed+=("$name")
    keep_scratch=1
    for artifact in "$scratch/$name/artifacts/"*; do
        [ -f "$artifact" ] || continue
        case "$(basename "$artifact")" in minimised-*) continue ;; esac
        minimised="$scratch/$name/artifacts/minimised-$(basename "$artifact")"
        run_target "$name" -minimize_crash=1 -max_total_time=60 -exact_artifact_path="$minimised" \
            "$artifact" >"$scratch/$name/minimise.log" 2>&1 || true
        [ -f "$minimised" ] || minimised=$artifact
        echo "  $name: failing input $minimised"
        echo "    keep it: cp '$minimised' '$root/fuzz/regressions/${name%_disk}/'"
        echo "    replay:  $root/build/fuzz/fuzz/${name}_fuzz $minimised"
    done
}

# Runs the target once over its seeds and regression cases.
replay() {
    local name=$1
    local -a dirs
    mapfile -t dirs < <(input_dirs "$name")
    if [ ${#dirs[@]} -eq 0 ]; then
        echo "$name: no inputs to replay" >&2
        failed+=("$name")
    elif run_target "$name" -runs=0 "${dirs[@]}" >"$scratch/$name/replay.log" 2>&1; then
        echo "$name: replayed $(find "${dirs[@]}" -type f | wc -l) inputs, no failure"
    else
        echo "$name: replay FAILED (log: $scratch/$name/replay.log)"
        grep -E 'ERROR|SUMMARY|fuzz invariant' "$scratch/$name/replay.log" | head -n 5 || true
        report_failure "$name"
    fi
}

# Fuzzes the target for the given time, new inputs into the scratch corpus.
fuzz() {
    local name=$1
    local -a dirs
    mapfile -t dirs < <(input_dirs "$name")
    mkdir -p "$scratch/$name/corpus"
    run_target "$name" -max_total_time="$seconds" -print_final_stats=1 \
        "$scratch/$name/corpus" "${dirs[@]}" >"$scratch/$name/fuzz.log" 2>&1
}

# One line of figures from a finished fuzz run's log.
summary() {
    local log=$1
    local runs speed added
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    added=$(sed -n 's/^stat::new_units_added: *//p' "$log")
    echo "${runs:-?} executions, ${speed:-?}/s, ${added:-?} new inputs"
}

for name in "${names[@]}"; do
    [ -x "$root/build/fuzz/fuzz/${name}_fuzz" ] || { echo "fuzz.sh: no fuzz target $name" >&2; exit 2; }
    mkdir -p "$scratch/$name/tmp" "$scratch/$name/artifacts"
    replay "$name"
done

if [ "$seconds" -gt 0 ] && [ ${#failed[@]} -eq 0 ]; then
    echo "fuzzing ${names[*]} for $seconds s each, side by side"
    pids=()
    for name in "${names[@]}"; do
        fuzz "$name" &
        pids+=($!)
    done
    for i in "${!names[@]}"; do
        name=${names[$i]}
        if wait "${pids[$i]}"; then
            echo "$name: $(summary "$scratch/$name/fuzz.log"), no failure"
        else
            echo "$name: FAILED after $(summary "$scratch/$name/fuzz.log") (log: $scratch/$name/fuzz.log)"
            grep -E 'ERROR|SUMMARY|fuzz invariant' "$scratch/$name/fuzz.log" | head -n 5 || true
            report_failure "$name"
        fi
    done
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: failures in ${failed[*]}; scratch directory kept: $scratch" >&2
    exit 1
fi
echo "fuzz.sh: all passed"
