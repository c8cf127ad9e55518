#!/usr/bin/env bash
# Response files through the toolchain file: a project whose definitions and
# include directory hold blanks, quotes, backslashes and a dollar sign is
# built with the recording stand-ins three ways: Ninja with every compile and
# link in a response file (CMAKE_NINJA_FORCE_RESPONSE_FILE), Ninja without
# them, and Unix Makefiles with objects, includes and libraries in response
# files. Every tool receives in each build exactly the words of the build
# without response files, and the definitions arrive as CMake meant them.
# Usage: response_files_test.sh <velk> <stand-in directory> <repository>
set -euo pipefail
velk=$1 toolbin=$2 repo=$3
# shellcheck source=tests/buildsystems/checks.sh
source "$(dirname "$0")/checks.sh"
begin_checks rsp

src=$work/src
mkdir -p "$src/inc dir" "$src/sub dir"
echo 'int main(void) { return 0; }' >"$src/main.c"
echo 'int part(void) { return 1; }' >"$src/sub dir/part.c"
cat >"$src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(rsp C)
add_executable(fw main.c "sub dir/part.c")
target_compile_definitions(fw PRIVATE
  [[APP_NAME="fw app"]] [[PATH_SEP="a\\b"]] [[QUOTE='x']] "SPACE=a b" [[DOLLAR=$x]]
  [[BACK=a\b]] [[BOTH="it's"]] [[TRAIL=x\]])
target_include_directories(fw PRIVATE "inc dir")
EOF

# The words CMake means, one "word" line each as the stand-in logs them
# (a backslash doubled).
expected_words=$(cat <<EOF
word -DAPP_NAME="fw app"
word -DBACK=a\\\\b
word -DBOTH="it's"
word -DDOLLAR=\$x
word -DPATH_SEP="a\\\\\\\\b"
word -DQUOTE='x'
word -DSPACE=a b
word -DTRAIL=x\\\\
word -I$src/inc dir
EOF
)

# build <name> <generator> <cmake options...>: configures and builds in
# $work/<name> with the stand-ins logging into $work/<name>.log.
build() {
    local name=$1 generator=$2
    shift 2
    cmake -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/velk-m16c.cmake" -DVELK="$velk" \
        -DVELKBIN="$toolbin" "$@" -S "$src" -B "$work/$name" >"$work/$name.configure.log" 2>&1 ||
        { cat "$work/$name.configure.log"; return 1; }
    VELK_STANDIN_LOG="$work/$name.log" cmake --build "$work/$name" -j1 --verbose >"$work/$name.build.log" 2>&1 ||
        { cat "$work/$name.build.log"; return 1; }
}

# The tool and the words of every run of a log, one run a line, temporary
# names made alike, in sorted order (the runs of the builds may come in
# different orders).
runs() {
    awk '/^record$/ { line = "" } /^tool / { line = $2 } /^word / { line = line " | " substr($0, 6) }
         /^end$/ { print line }' "$1" | sed -E 's/cc[0-9a-f]{6}\./ccTEMP./g' | sort
}

build forced Ninja -DCMAKE_NINJA_FORCE_RESPONSE_FILE=ON || fail "the build with response files failed"
build plain Ninja || fail "the build without response files failed"
build makefiles "Unix Makefiles" -DCMAKE_C_USE_RESPONSE_FILE_FOR_OBJECTS=1 \
    -DCMAKE_C_USE_RESPONSE_FILE_FOR_INCLUDES=1 -DCMAKE_C_USE_RESPONSE_FILE_FOR_LIBRARIES=1 ||
    fail "the makefiles' build with response files failed"

# The forced build gave velk its words in response files, compiles and link.
compiles=$(grep -c ' @CMakeFiles/fw.dir/.*\.rsp .* -c ' "$work/forced.build.log" || true)
[ "$compiles" -eq 2 ] || fail "$compiles compiles with a response file, not 2"
grep -q ' @CMakeFiles/fw.rsp' "$work/forced.build.log" || fail "the link had no response file"
grep -q ' @CMakeFiles/fw.dir/includes_C.rsp ' "$work/makefiles.build.log" ||
    fail "the makefiles passed no include directories in a response file"
grep -q ' @CMakeFiles/fw.dir/objects1' "$work/makefiles.build.log" ||
    fail "the makefiles passed no objects in a response file"
grep -q ' @' "$work/plain.build.log" && fail "the plain build used response files"

plain_runs=$(runs "$work/plain.log")
[ "$(grep -c '^jorsk ' <<<"$plain_runs")" -eq 1 ] || fail "no single link in the plain build"
for name in forced makefiles; do
    [ "$(runs "$work/$name.log")" = "$plain_runs" ] ||
        fail "$name: the tools received other words than without response files:
$(diff <(echo "$plain_runs") <(runs "$work/$name.log"))"
done

# Each compiler run received the definitions and the include directory as
# CMake meant them.
for name in forced plain makefiles; do
    records=$(awk '/^tool balk$/ { n++ } END { print n }' "$work/$name.log")
    got=$(grep -E '^word -[DI]' "$work/$name.log" | sort | uniq)
    [ "$got" = "$expected_words" ] || fail "$name: the compiler received
$got
instead of
$expected_words"
    [ "${records:-0}" -ge 2 ] || fail "$name: $records compiler runs"
done

end_checks "every word reached the tools as CMake meant it, with and without response files"
