#!/usr/bin/env bash
# How velk's own work grows with the number of sources, in instructions
# (callgrind counts them, so the machine's load does not matter): a build
# with the trivial tool and the commands shown (-v0), each of 100 and of
# 1,000 C sources, and the ratio 1,000 / 100. Work that grows linearly
# gives at most 10 plus the share of the fixed start-up cost; a scan over
# every source at every step shows as a ratio well above 10.
#
#   bench/instructions.sh [velk ...]   (default: the bench build's velk;
#                                       several programs are compared on
#                                       the same files)
#
# VELK_BENCH_BUILD names another build directory for the trivial tools.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

command -v valgrind >/dev/null || { echo "instructions: valgrind is needed" >&2; exit 1; }
build=${VELK_BENCH_BUILD:-$top/build/bench}
if [ ! -x "$build/bench/tools-fast/balk" ]; then
    cmake --preset bench -B "$build" >/dev/null
    cmake --build "$build" --target velk fast_tool >/dev/null
fi
programs=()
for velk in "$@"; do programs+=("$(realpath "$velk")"); done
[ ${#programs[@]} -gt 0 ] || programs=("$build/bin/velk")

work=$(mktemp -d "${TMPDIR:-/tmp}/velk-instructions.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
. "$top/bench/sources.sh"
bench_sources "$build/bench/tools-fast"

# The instructions velk itself executes (its tools are not followed).
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}

printf '%-40s %-6s %14s %14s %8s\n' program kind "at 100" "at 1,000" ratio
for velk in "${programs[@]}"; do
    for kind in build -v0; do
        flag=()
        [ "$kind" = -v0 ] && flag=(-v0)
        small=$(instructions "$velk" "${flag[@]}" $(sources 100))
        large=$(instructions "$velk" "${flag[@]}" $(sources 1000))
        awk -v p="$velk" -v k="$kind" -v s="$small" -v l="$large" \
            'BEGIN { printf "%-40s %-6s %14d %14d %8.2f\n", p, k, s, l, l / s }'
    done
done
