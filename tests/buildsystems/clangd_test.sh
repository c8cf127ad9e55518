#!/usr/bin/env bash
# The guide's .clangd (the block marked "yaml clangd" in docs/guide.md)
# makes clangd read the compile_commands.json of a velk build without an
# error: examples/cmake is configured through the toolchain file with the
# toolchain's own words in every compile line (memory model, processor,
# C compiler and front end words, VELKBIN through "cmake -E env"); clangd
# reports "unknown argument" without the file, and "clangd --check" finds no
# error in any C or C++ source with it.
# Usage: clangd_test.sh <velk> <demobin> <repository> <clangd>
set -uo pipefail
velk=$1 demobin=$2 repo=$3 clangd=$4
# shellcheck source=tests/buildsystems/checks.sh
source "$(dirname "$0")/checks.sh"
begin_checks clangd

cp -r "$repo/examples/cmake" "$work/src"
cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/velk-m16c.cmake" -DVELK="$velk" \
    -DVELKBIN="$demobin" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELK_CPU=m30600 -DVELK_MEMORY_MODEL=l \
    "-DCMAKE_C_FLAGS=-Za -Jn -Zs -align_func -gf -R1 -S -T -m4 -ivo2 -fptrap -Ax -F -H3 -r2 -s -u -z1 -Wc-x -w" \
    "-DCMAKE_CXX_FLAGS=--strict --no_exceptions -gl -Wcp-x" \
    -S "$work/src" -B "$work/build" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }

sources=$(sed -n 's/^ *"file": "\(.*\.\(c\|cpp\)\)",*$/\1/p' "$work/build/compile_commands.json")
[ -n "$sources" ] || { echo "no C or C++ source in compile_commands.json"; exit 1; }

# check <source>: clangd's log of the file in $work/check.log; its status.
check() {
    "$clangd" --check="$1" --compile-commands-dir="$work/build" >"$work/check.log" 2>&1
}

check "$work/src/app/main.c"
grep -qF "unknown argument: '-Ml'" "$work/check.log" ||
    fail "without .clangd, clangd did not stumble over -Ml: $(cat "$work/check.log")"

awk '/^```yaml clangd$/ { inside = 1; next } inside && /^```/ { exit } inside' \
    "$repo/docs/guide.md" >"$work/src/.clangd"
[ -s "$work/src/.clangd" ] || { echo "no \`\`\`yaml clangd block in docs/guide.md"; exit 1; }

for source in $sources; do
    if ! check "$source" || grep -q '^E\[' "$work/check.log" ||
        ! grep -q 'All checks completed, 0 errors' "$work/check.log"; then
        fail "clangd --check=$source: $(grep -E '^E\[|Compile command|All checks' "$work/check.log")"
    else
        echo "clean: ${source#"$work/src/"} ($(sed -n 's/.*Compile command from CDB is: //p' "$work/check.log"))"
    fi
done

end_checks "clangd reads every source of the velk build without an error"
