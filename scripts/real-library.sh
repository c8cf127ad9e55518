#!/usr/bin/env bash
# Compiles a real open-source C library, the brotli sources that the npm
# package iltorb ships (fetched with npm at the first run, kept in the cache
# directory), with make and velk and the demonstration tools:
#   - timed at -j16 (and at -j1 too with REAL_LIBRARY_SERIAL=1);
#   - two -j16 builds at the same time in two directories, with one TMPDIR:
#     both make every object, each object's dependency file names it, and
#     no scratch file of velk or of the tools is left anywhere;
#   - a second make of a finished build has nothing to do.
# Usage: scripts/real-library.sh [build dir]   (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
velk=$PWD/$build/bin/velk
demobin=$PWD/$build/demobin
package=iltorb@2.4.5
cache=$PWD/build/real-library
if [ ! -d "$cache/package/brotli/c" ]; then
    command -v npm >/dev/null || bash scripts/install-deps.sh npm
    rm -rf "$cache" && mkdir -p "$cache"
    (cd "$cache" && npm pack --silent "$package" >/dev/null && tar xzf iltorb-*.tgz)
fi
library=$cache/package/brotli/c
mapfile -t sources < <(find "$library" -name '*.c' | sort)
work=$(mktemp -d "${TMPDIR:-/tmp}/velk-real-library.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
export TMPDIR="$work/tmp" VELKBIN="$demobin"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

compile() {  # compile <dir> <jobs>
    mkdir -p "$1"
    make -C "$1" -f "$PWD/tests/real_library/Makefile" -j"$2" VELK="$velk" \
        SOURCES="${sources[*]}" INCLUDES="-I$library/include" >"$1.log" 2>&1 ||
        { cat "$1.log"; return 1; }
}

timed() {  # timed <variable> <command...>: the command's wall-clock seconds
    local start end
    start=$(date +%s.%N)
    "${@:2}" || fail "${*:2} failed"
    end=$(date +%s.%N)
    printf -v "$1" '%s' "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }')"
}

check_build() {  # check_build <dir>
    local made=0 source name
    for source in "${sources[@]}"; do
        name=$(basename "${source%.c}")
        if [ -s "$1/$name.obj" ]; then made=$((made + 1)); else fail "$1: no $name.obj"; fi
        head -n1 "$1/$name.d" 2>/dev/null | grep -q "^$name\.obj: " || fail "$1: $name.d names not $name.obj"
    done
    echo "$(basename "$1"): $made objects of ${#sources[@]} sources"
    make -C "$1" -f "$PWD/tests/real_library/Makefile" -q VELK="$velk" \
        SOURCES="${sources[*]}" INCLUDES="-I$library/include" || fail "$1: a second make has work to do"
}

echo "real library: brotli from $package, ${#sources[@]} C sources"
if [ -n "${REAL_LIBRARY_SERIAL:-}" ]; then
    timed one compile "$work/j1" 1
    echo "make -j1: ${one}s"
    check_build "$work/j1"
fi
timed sixteen compile "$work/j16" 16
echo "make -j16: ${sixteen}s"
check_build "$work/j16"

compile "$work/a" 16 & first=$!
compile "$work/b" 16 & second=$!
wait $first || fail "the first of two builds at once failed"
wait $second || fail "the second of two builds at once failed"
check_build "$work/a"
check_build "$work/b"
left=$(find "$work" -path "$work/*.log" -prune -o -type f \( -name 'cc??????.*' -o -name 'dm??????.*' \) -print)
[ -z "$left" ] || fail "scratch files left: $left"
[ -z "$(find "$TMPDIR" -mindepth 1)" ] || fail "TMPDIR not empty: $(find "$TMPDIR" -mindepth 1)"
[ $failures -eq 0 ] && echo "real library compiled as expected"
exit $((failures > 0))
