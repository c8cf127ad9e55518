#!/usr/bin/env bash
# The examples of examples/cmake (through the toolchain file, with Ninja and
# with Unix Makefiles) and examples/make, built with velk and the
# demonstration tools at -j16:
#   - the build succeeds and objcopy reads the S-records back;
#   - a second build does nothing;
#   - touching a header rebuilds exactly the objects of the sources that
#     include it, touching a source only its object;
#   - a header deleted together with its #include stops no build;
#   - the C++ link runs the pre-linker and the muncher (velk -v);
#   - builds side by side from one source tree, at the same time and with
#     one TMPDIR, all succeed and leave no scratch file behind.
# Usage: examples_test.sh <velk> <demobin> <repository>
set -euo pipefail
velk=$1 demobin=$2 repo=$3
source "$(dirname "$0")/scratch.sh" examples
# The sources are copied, so that touching them leaves the repository alone.
cp -r "$repo/examples/cmake" "$work/cmake-src"
cp -r "$repo/examples/make" "$work/make-src"

# Every object of a build tree with its modification time.
stamps() {
    find "$1" -name '*.obj' -not -path '*/Template.dir/*' -printf '%P %T@\n' | sort
}

# The file names of the objects whose time changed between two stamp lists.
changed() {
    join <(echo "$1") <(echo "$2") | awk '$2 != $3 { n = split($1, p, "/"); print p[n] }' |
        sort | tr '\n' ' ' | sed 's/ $//'
}

# Scratch files of velk (cc + stamp) and of the demonstration tools (dm +
# stamp) in the build tree and in TMPDIR.
scratch_left() {
    find "$1" "$TMPDIR" -type f \( -name 'cc??????.*' -o -name 'dm??????.*' \) | sort
}

check_image() {
    local file=$1
    if ! objcopy -I srec -O binary "$file" "$work/image.bin" || [ ! -s "$work/image.bin" ]; then
        fail "objcopy cannot read $file back"
    fi
}

# configure_cmake <generator> <build dir>
configure_cmake() {
    cmake -G "$1" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/velk-m16c.cmake" -DVELK="$velk" \
        -DVELKBIN="$demobin" -DCMAKE_EXE_LINKER_FLAGS=-v -S "$work/cmake-src" -B "$2" >"$2.configure.log"
}

build_cmake() {
    cmake --build "$1" -j16 >"$1.log" 2>&1 || { cat "$1.log"; return 1; }
}

# A second build of a tree that is up to date rebuilds nothing.
# check_nothing_to_do <kind> <dir>; build_<kind> <dir> builds the tree.
check_nothing_to_do() {
    local before after
    before=$(stamps "$2")
    "build_$1" "$2" || fail "$2: second build failed"
    after=$(stamps "$2")
    [ "$(changed "$before" "$after")" = "" ] || fail "$2: second build rebuilt $(changed "$before" "$after")"
}

# Touches the file and rebuilds every tree; each must rebuild exactly the
# objects expected. check_touch <kind> <file> <expected> <dir>...
check_touch() {
    local kind=$1 file=$2 expected=$3 dir before got
    shift 3
    declare -A before_of
    for dir in "$@"; do before_of[$dir]=$(stamps "$dir"); done
    sleep 0.05
    touch "$file"
    for dir in "$@"; do
        "build_$kind" "$dir" || fail "$dir: build after touching $file failed"
        got=$(changed "${before_of[$dir]}" "$(stamps "$dir")")
        echo "$(basename "$dir"): touching $(basename "$file") rebuilt: $got"
        [ "$got" = "$expected" ] || fail "$dir: touching $file rebuilt '$got', not '$expected'"
    done
}

# A header the source includes is built with, then deleted together with
# its #include: every tree builds again (make through the empty rule of the
# dependency file). check_header_gone <kind> <source> <dir>...
check_header_gone() {
    local kind=$1 source=$2 dir
    shift 2
    local header
    header="$(dirname "$source")/gone.h"
    cp "$source" "$work/source.kept"
    { echo '#include "gone.h"'; cat "$work/source.kept"; } >"$source"
    : >"$header"
    for dir in "$@"; do "build_$kind" "$dir" || fail "$dir: build including gone.h failed"; done
    sleep 0.05
    rm "$header"
    cp "$work/source.kept" "$source"
    for dir in "$@"; do "build_$kind" "$dir" || fail "$dir: build after deleting gone.h failed"; done
}

# Builds two trees at the same time and checks what each made: the program
# (relative to the tree), the C++ link's tools, no scratch file.
# build_two_at_once <kind> <program> <dir> <dir>
build_two_at_once() {
    local kind=$1 program=$2 first second dir left
    "build_$kind" "$3" & first=$!
    "build_$kind" "$4" & second=$!
    wait $first || fail "$3: the first build failed"
    wait $second || fail "$4: the first build failed"
    for dir in "$3" "$4"; do
        check_image "$dir/$program"
        grep -q '^+ .*hovsk ' "$dir.log" || fail "$dir: the C++ link ran no pre-linker"
        grep -q '^+ .*gamsk ' "$dir.log" || fail "$dir: the C++ link ran no muncher"
        left=$(scratch_left "$dir")
        [ -z "$left" ] || fail "$dir: scratch files left: $left"
    done
}

# ---- examples/cmake with both generators, built side by side at once --------
configure_cmake Ninja "$work/ninja"
configure_cmake "Unix Makefiles" "$work/makefiles"
build_two_at_once cmake app/firmware.sre "$work/ninja" "$work/makefiles"
for dir in "$work/ninja" "$work/makefiles"; do check_nothing_to_do cmake "$dir"; done
check_touch cmake "$work/cmake-src/include/board.h" "main.c.obj stats.cpp.obj uart.c.obj" \
    "$work/ninja" "$work/makefiles"
check_touch cmake "$work/cmake-src/include/filter.h" "counter.cpp.obj stats.cpp.obj" \
    "$work/ninja" "$work/makefiles"
check_touch cmake "$work/cmake-src/app/stats.cpp" "stats.cpp.obj" "$work/ninja" "$work/makefiles"
check_touch cmake "$work/cmake-src/drivers/startup.s" "startup.s.obj" "$work/ninja" "$work/makefiles"
check_header_gone cmake "$work/cmake-src/app/main.c" "$work/ninja" "$work/makefiles"

# ---- examples/make: the same Makefile in two build directories at once -------
build_make() {
    make -C "$1" -f "$work/make-src/Makefile" -j16 VELK="$velk" VELKBIN="$demobin" LDFLAGS=-v \
        >"$1.log" 2>&1 || { cat "$1.log"; return 1; }
}
mkdir "$work/make1" "$work/make2"
build_two_at_once make program.sre "$work/make1" "$work/make2"
check_nothing_to_do make "$work/make1"
check_touch make "$work/make-src/include/config.h" "main.obj scale.obj" "$work/make1" "$work/make2"
check_touch make "$work/make-src/ring.c" "ring.obj" "$work/make1" "$work/make2"
check_header_gone make "$work/make-src/ring.c" "$work/make1" "$work/make2"

# ---- a library the toolchain cannot make ends the configuration ------------
mkdir -p "$work/static-src"
echo 'int f(void) { return 1; }' >"$work/static-src/f.c"
printf 'cmake_minimum_required(VERSION 3.20)\nproject(s C)\nadd_library(parts f.c)\n' \
    >"$work/static-src/CMakeLists.txt"
if cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/velk-m16c.cmake" -DVELK="$velk" \
    -DVELKBIN="$demobin" -S "$work/static-src" -B "$work/static" >"$work/static.log" 2>&1; then
    fail "a STATIC library configured"
fi
grep -q "parts .*STATIC_LIBRARY.*no librarian" <(tr -d '\n' <"$work/static.log") ||
    fail "no word on the missing librarian: $(cat "$work/static.log")"

left=$(find "$TMPDIR" -mindepth 1)
[ -z "$left" ] || fail "TMPDIR not empty: $left"
[ $failures -eq 0 ] && echo "examples built and rebuilt as expected"
exit $((failures > 0))
