#!/usr/bin/env bash
# The project of two_images/ (a boot loader and an application, each with a
# main.cpp of its own, a monitor in C alone, an OBJECT library with crc.c and
# crc.s), built through the toolchain file with the demonstration tools at
# -j16, with Ninja and with Unix Makefiles, in clean rounds. Every round:
#   - the build succeeds;
#   - every image holds its own tag and no other: it was made from its own
#     main, not from the other image's;
#   - the images of C++ are linked as C++ (the pre-linker runs on their
#     objects), the monitor is not;
#   - the only files the compiles leave besides the objects are the template
#     information files of the two main.cpp, each beside its object, and the
#     empty instantiation directory; no intermediate C, no kept assembly, no
#     scratch or lock file, nothing in TMPDIR;
# and configure refuses two C++ sources of one target with one stem in one
# directory.
# Usage: two_images_test.sh <velk> <demobin> <repository>
# VELK_IMAGE_ROUNDS sets the rounds per generator (default 10).
set -euo pipefail
velk=$1 demobin=$2 repo=$3
rounds=${VELK_IMAGE_ROUNDS:-10}
source "$(dirname "$0")/scratch.sh" images

# The image's tags as objcopy reads them back from its S-records.
tags_of() {
    objcopy -I srec -O binary "$1" "$work/image.bin" && grep -ao 'velk-image:[a-z-]*' "$work/image.bin" | sort -u
}

# check_round <build dir> <log>
check_round() {
    local dir=$1 log=$2 image tag got left
    for image in boot:boot-loader app:application monitor:monitor; do
        tag=velk-image:${image#*:}
        got=$(tags_of "$dir/${image%%:*}.sre" | tr '\n' ' ')
        [ "$got" = "$tag " ] || fail "$dir: ${image%%:*}.sre holds '$got', not '$tag'"
    done
    for image in boot app; do
        grep -q "^+ .*hovsk .*CMakeFiles/$image\.dir/" "$log" || fail "$dir: $image not linked as C++"
    done
    grep -Eq '^\+ .*(hovsk .*CMakeFiles/monitor\.dir/|jorsk .*CMakeFiles/monitor\.dir/.* -r( |$))' "$log" &&
        fail "$dir: the monitor, C alone, was linked as C++"
    got=$(cd "$dir" && find . -name '*.ti' | sort | tr '\n' ' ')
    [ "$got" = "./CMakeFiles/app.dir/app/main.cpp.ti ./CMakeFiles/boot.dir/boot/main.cpp.ti " ] ||
        fail "$dir: template information files: $got"
    left=$(find "$dir" "$TMPDIR" -type f \( -name 'cc??????.*' -o -name 'dm??????.*' -o -name '*.ic' \
        -o -name '*.src' -o -name '*.lck' -o -name '*.own' \) | sort)
    [ -z "$left" ] || fail "$dir: left behind: $left"
    # The instantiation directory stays for later compiles and links, empty:
    # the demonstration front end names no instantiation files.
    left=$(find "$dir" -path '*/Template.dir/*' | sort)
    [ -z "$left" ] || fail "$dir: left in Template.dir: $left"
    left=$(find "$TMPDIR" -mindepth 1)
    [ -z "$left" ] || fail "TMPDIR not empty: $left"
}

# rounds_of <generator> <name>: configures once, keeps the configured tree
# aside and puts it back in its place before every round.
rounds_of() {
    local generator=$1 pristine="$work/$2.pristine" dir="$work/$2" round
    cmake -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/velk-m16c.cmake" -DVELK="$velk" \
        -DVELKBIN="$demobin" -DCMAKE_EXE_LINKER_FLAGS=-v -S "$repo/tests/buildsystems/two_images" \
        -B "$dir" >"$work/$2.configure.log" || { cat "$work/$2.configure.log"; return 1; }
    cp -a "$dir" "$pristine"
    for round in $(seq "$rounds"); do
        rm -rf "$dir"
        cp -a "$pristine" "$dir"
        if ! cmake --build "$dir" -j16 >"$dir.log" 2>&1; then
            fail "$generator round $round: the build failed"
            tail -20 "$dir.log"
            continue
        fi
        local before=$failures
        check_round "$dir" "$dir.log"
        [ $failures -eq $before ] || echo "  ($generator, round $round)"
    done
    echo "$generator: $rounds clean rounds"
}

rounds_of Ninja ninja
rounds_of "Unix Makefiles" makefiles

# Two C++ sources of one target with one stem in one directory would share
# the front end's template information file: configure refuses them. One
# stem in two directories is fine.
mkdir -p "$work/stems/x" "$work/stems/y"
for file in main.cpp main.cc x/main.cpp y/main.cpp; do echo 'int f() { return 0; }' >"$work/stems/$file"; done
configure_stems() {
    printf 'cmake_minimum_required(VERSION 3.20)\nproject(s CXX)\nadd_executable(fw %s)\n' "$1" \
        >"$work/stems/CMakeLists.txt"
    rm -rf "$work/stems-build"
    cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/velk-m16c.cmake" -DVELK="$velk" \
        -DVELKBIN="$demobin" -S "$work/stems" -B "$work/stems-build" >"$work/stems.log" 2>&1
}
if configure_stems "main.cpp main.cc"; then
    fail "main.cpp and main.cc in one target configured"
fi
grep -q "fw .*main.cpp and .*main.cc with one stem" <(tr -d '\n' <"$work/stems.log") ||
    fail "no word on the shared stem: $(cat "$work/stems.log")"
configure_stems "x/main.cpp y/main.cpp" || fail "x/main.cpp and y/main.cpp: $(cat "$work/stems.log")"
[ $failures -eq 0 ] && echo "every image made from its own sources"
exit $((failures > 0))
