#!/usr/bin/env bash
# Memory check of the control program: a full C build and a C++ build (with
# template instantiation and munching) against the stand-in tools, each run
# under valgrind memcheck. Fails when a build fails, on any invalid access or
# use of uninitialised memory, and on memory definitely lost; prints the leak
# summary of each run, where what is still reachable at exit is by design
# (the memory manager's pools, the kept texts of the path utilities and of
# the environment, the shared line buffer).
#
#   scripts/memcheck.sh            builds build/memcheck (RelWithDebInfo, the
#                                  C library shared, so that valgrind sees
#                                  every allocation)
#   MEMCHECK_BUILD=dir scripts/memcheck.sh   uses that build tree instead
#                                  (it must hold bin/velk and toolbin/, and
#                                  velk be built with VELK_STATIC_C_LIBRARY
#                                  off)
#
# The stand-ins themselves are not traced.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
command -v valgrind >/dev/null || { echo "memcheck.sh: valgrind is not installed" >&2; exit 2; }
build=${MEMCHECK_BUILD:-}
if [ -z "$build" ]; then
    build="$root/build/memcheck"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DVELK_STATIC_C_LIBRARY=OFF >/dev/null
    ninja -C "$build" velk velk_standin
fi
velk="$build/bin/velk"
toolbin="$build/toolbin"
[ -x "$velk" ] && [ -d "$toolbin" ] || { echo "memcheck.sh: no velk or toolbin in $build" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velk-memcheck.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0

# run_build NAME EXPECTED-FILE ARGS...: runs velk with the arguments in a
# fresh working directory holding the sources below, expects status 0 and
# the file, and reports what valgrind saw.
run_build() {
    local name=$1 expected=$2
    shift 2
    local work="$scratch/$name/work" tmp="$scratch/$name/tmp" log="$scratch/$name/valgrind.log"
    mkdir -p "$work" "$tmp"
    printf 'int main(void) { return 0; }\n' >"$work/a.c"
    printf 'int b;\n' >"$work/b.c"
    printf '\t.section program\n' >"$work/c.asm"
    printf 'instantiate vec\ninstantiate map\n' >"$work/m.cc"
    printf 'instantiate map\ninstantiate list\n' >"$work/n.cpp"
    local status=0
    (cd "$work" && env -u VELKOPT -u VELK_STANDIN_LOG VELKBIN="$toolbin" TMPDIR="$tmp" \
        valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all \
        --errors-for-leak-kinds=definite --track-origins=yes --error-exitcode=99 \
        --log-file="$log" "$velk" "$@" >"$scratch/$name/out" 2>&1) || status=$?
    echo "== $name: velk $*"
    if [ $status -eq 99 ]; then
        echo "   FAILED: valgrind found errors"
        grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Syscall|Mismatched|.*definitely lost in)' "$log" | head -n 20
        failures=$((failures + 1))
    elif [ $status -ne 0 ]; then
        echo "   FAILED: velk ended with status $status"
        cat "$scratch/$name/out"
        failures=$((failures + 1))
    elif [ ! -e "$work/$expected" ]; then
        echo "   FAILED: no $expected"
        failures=$((failures + 1))
    fi
    sed -n 's/^==[0-9]*== *//p' "$log" | grep -E '^(ERROR SUMMARY|in use at exit|total heap usage|definitely|indirectly|possibly|still reachable|suppressed)' | sed 's/^/   /'
}

run_build c_build prog.abs -v a.c b.c c.asm -o prog.abs
run_build cxx_build m.abs -v m.cc n.cpp a.c -o m.abs

if [ $failures -gt 0 ]; then
    echo "memcheck.sh: $failures run(s) failed" >&2
    exit 1
fi
echo "memcheck.sh: no invalid access, nothing definitely lost"
