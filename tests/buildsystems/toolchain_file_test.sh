#!/usr/bin/env bash
# The toolchain file (cmake/velk-m16c.cmake) through CMake itself:
#   - the language levels: a table of C_STANDARD, CXX_STANDARD and
#     target_compile_features requests, each accepted (configure succeeds,
#     the compile lines are those without the request: velk takes no word
#     for the one level each compiler has) or refused (configure stops with
#     a message naming velk and the level);
#   - a configure that is accepted prints no warning, with Ninja and with
#     Unix Makefiles, and the accepted levels build;
#   - the tools must be where velk would look for them (VELKBIN, VELKBIN of
#     the environment, velk's own directory), or configure says which are
#     missing where.
# Usage: toolchain_file_test.sh <velk> <demobin> <repository>
set -uo pipefail
velk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") demobin=$2 repo=$3
# shellcheck source=tests/buildsystems/checks.sh
source "$(dirname "$0")/checks.sh"
begin_checks toolchain

# A project of C, C++ and assembly whose requests come from -D variables:
# STD_C / STD_CXX set the target's level (REQUIRED with REQUIRED=ON),
# FEATURES goes to target_compile_features.
mkdir "$work/src"
cat >"$work/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(levels C CXX ASM)
add_executable(fw main.c part.cpp start.s)
foreach(lang IN ITEMS C CXX)
  if(DEFINED STD_${lang})
    set_target_properties(fw PROPERTIES ${lang}_STANDARD ${STD_${lang}}
                                        ${lang}_STANDARD_REQUIRED ${REQUIRED})
  endif()
endforeach()
if(FEATURES)
  target_compile_features(fw PRIVATE ${FEATURES})
endif()
EOF
echo 'int part(void); int main(void) { return part(); }' >"$work/src/main.c"
echo 'extern "C" int part() { return 0; }' >"$work/src/part.cpp"
printf '\t.text\n' >"$work/src/start.s"

# configure <build dir> <generator> <cmake arguments>...: the output of
# standard output and error together in <build dir>.log; the status.
configure() {
    local dir=$1 generator=$2
    shift 2
    rm -rf "$dir"
    cmake -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/velk-m16c.cmake" -DVELK="$velk" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" -S "$work/src" -B "$dir" >"$dir.log" 2>&1
}

# The compile commands of a build tree, the build directory's name taken out.
compile_lines() {
    sed -n 's/.*"command": "\(.*\)",*$/\1/p' "$1/compile_commands.json" | sed "s|$1||g" | sort
}

# A message of CMake's, wrapped over lines, as one line.
joined() { tr '\n' ' ' <"$1" | tr -s ' '; }

check_no_warning() {
    if grep -qi 'warning' "$1"; then
        fail "$1 warns: $(grep -i warning "$1")"
    fi
}

configure "$work/plain" Ninja -DVELKBIN="$demobin" || fail "plain configure failed: $(cat "$work/plain.log")"
check_no_warning "$work/plain.log"
plain=$(compile_lines "$work/plain")

# ---- the level table: request | accepted (ok) or the text of the refusal ------
echo "language levels (Ninja):"
while IFS='|' read -r request expected; do
    # The table's blanks around the columns do not count.
    read -r -a words <<<"$request"
    request=${words[*]-} expected=$(sed 's/^ *//; s/ *$//' <<<"$expected")
    expected=${expected//SRC/$work/src}
    [ -z "$request" ] && continue
    dir="$work/level"
    # shellcheck disable=SC2086 # the request is a list of -D words
    configure "$dir" Ninja -DVELKBIN="$demobin" $request
    status=$?
    if [ "$expected" = ok ]; then
        [ $status -eq 0 ] || { fail "$request refused: $(cat "$dir.log")"; continue; }
        check_no_warning "$dir.log"
        [ "$(compile_lines "$dir")" = "$plain" ] ||
            fail "$request changed the compile lines: $(compile_lines "$dir")"
        echo "  accepted: $request"
    else
        if [ $status -eq 0 ]; then
            fail "$request accepted, not refused with '$expected'"
        elif ! joined "$dir.log" | grep -qF -- "$expected"; then
            fail "$request: no '$expected' in: $(cat "$dir.log")"
        else
            echo "  refused:  $request ($expected)"
        fi
    fi
done <<'EOF'
-DSTD_C=90 -DREQUIRED=ON                       | ok
-DSTD_CXX=98 -DREQUIRED=ON                     | ok
-DSTD_C=90 -DSTD_CXX=98 -DREQUIRED=ON -DCMAKE_C_EXTENSIONS=OFF -DCMAKE_CXX_EXTENSIONS=OFF | ok
-DCMAKE_C_STANDARD=90 -DCMAKE_C_STANDARD_REQUIRED=ON -DCMAKE_CXX_STANDARD=98 -DCMAKE_CXX_STANDARD_REQUIRED=ON | ok
-DFEATURES=c_std_90;cxx_std_98                 | ok
-DFEATURES=c_function_prototypes;cxx_template_template_parameters | ok
-DSTD_C=99 -DREQUIRED=ON                       | velk-m16c: fw (in SRC) requires C99 (C_STANDARD 99, C_STANDARD_REQUIRED), but velk's C compiler balk implements C90 only.
-DSTD_C=11 -DREQUIRED=ON                       | requires C11 (C_STANDARD 11
-DSTD_C=17 -DREQUIRED=ON                       | requires C17 (C_STANDARD 17
-DSTD_C=23 -DREQUIRED=ON                       | requires C23 (C_STANDARD 23
-DSTD_CXX=11 -DREQUIRED=ON                     | velk-m16c: fw (in SRC) requires C++11 (CXX_STANDARD 11, CXX_STANDARD_REQUIRED), but velk's C++ front end fenk implements C++98 only.
-DSTD_CXX=14 -DREQUIRED=ON                     | requires C++14 (CXX_STANDARD 14
-DSTD_CXX=17 -DREQUIRED=ON                     | requires C++17 (CXX_STANDARD 17
-DSTD_CXX=20 -DREQUIRED=ON                     | requires C++20 (CXX_STANDARD 20
-DSTD_CXX=23 -DREQUIRED=ON                     | requires C++23 (CXX_STANDARD 23
-DCMAKE_CXX_STANDARD=17 -DCMAKE_CXX_STANDARD_REQUIRED=ON | requires C++17 (CXX_STANDARD 17
-DFEATURES=c_std_99                            | The compiler feature "c_std_99" is not known to C compiler "VELK"
-DFEATURES=c_restrict                          | The compiler feature "c_restrict" is not known to C compiler "VELK"
-DFEATURES=cxx_std_11                          | The compiler feature "cxx_std_11" is not known to CXX compiler "VELK"
-DFEATURES=cxx_std_17                          | The compiler feature "cxx_std_17" is not known to CXX compiler "VELK"
-DFEATURES=cxx_constexpr                       | The compiler feature "cxx_constexpr" is not known to CXX compiler "VELK"
EOF
# (SRC above stands for the project's directory.)

# A level asked for without REQUIRED falls back, as CMake lets it, and says
# so in a status line.
configure "$work/optional" Ninja -DVELKBIN="$demobin" -DCMAKE_CXX_STANDARD=17 ||
    fail "CXX_STANDARD 17 without REQUIRED refused: $(cat "$work/optional.log")"
grep -qF -- "-- velk-m16c: fw (in $work/src) asks for C++17 (CXX_STANDARD 17), but velk's C++ front end fenk implements C++98 only: as CXX_STANDARD_REQUIRED is off, it is compiled as C++98." \
    <(joined "$work/optional.log") || fail "no word on the fall-back: $(cat "$work/optional.log")"
check_no_warning "$work/optional.log"

# ---- both generators: configure without a warning, and build ------------------
for generator in Ninja "Unix Makefiles"; do
    dir="$work/build-${generator// /-}"
    configure "$dir" "$generator" -DVELKBIN="$demobin" -DCMAKE_C_STANDARD=90 \
        -DCMAKE_CXX_STANDARD=98 -DCMAKE_CXX_STANDARD_REQUIRED=ON -DFEATURES="c_std_90;cxx_std_98" ||
        { fail "$generator: configure failed: $(cat "$dir.log")"; continue; }
    check_no_warning "$dir.log"
    cmake --build "$dir" >"$dir.build.log" 2>&1 || fail "$generator: build failed: $(cat "$dir.build.log")"
    [ -s "$dir/fw.sre" ] || fail "$generator: no fw.sre"
    configure "$dir" "$generator" -DVELKBIN="$demobin" -DSTD_CXX=20 -DREQUIRED=ON &&
        fail "$generator: CXX_STANDARD 20 REQUIRED accepted"
    echo "$generator: configured without a warning, built, refused C++20"
done

# ---- where the tools are -----------------------------------------------------
# A directory with velk and some of the tools: velk's own directory.
mkdir "$work/partial"
cp "$velk" "$work/partial/velk"
for tool in balk tursk hovsk jorsk sarsk wirk; do cp "$demobin/$tool" "$work/partial/"; done

# where <name> <expected status> <expected text> <env VELKBIN or -> <cmake arguments>...
where() {
    local name=$1 expected=$2 text=$3 env_velkbin=$4 status
    shift 4
    local dir="$work/where-$name"
    if [ "$env_velkbin" = - ]; then
        (unset VELKBIN; configure "$dir" Ninja "$@")
    else
        (export VELKBIN="$env_velkbin"; configure "$dir" Ninja "$@")
    fi
    status=$?
    if [ "$expected" = ok ]; then
        [ $status -eq 0 ] || fail "tools $name: configure failed: $(cat "$dir.log")"
    elif [ $status -eq 0 ]; then
        fail "tools $name: configure succeeded"
    fi
    [ -z "$text" ] || joined "$dir.log" | grep -qF -- "$text" ||
        fail "tools $name: no '$text' in: $(cat "$dir.log")"
    echo "tools $name: status $status"
}
where velkbin-given ok "" - -DVELKBIN="$demobin"
where velkbin-environment ok "" "$demobin"
where velkbin-environment-blank fail "velk-m16c: velk would not find the M16C tools: $(dirname "$velk") (velk's own directory, as VELKBIN is not set) has no fenk, balk, tursk, hovsk, jorsk, sarsk, gamsk, wirk. Name the tools' directory with -DVELKBIN=<directory>." " "
where velkbin-no-directory fail "velk-m16c: velk would not find the M16C tools: $work/nowhere (VELKBIN) is no directory." - -DVELKBIN="$work/nowhere"
where velkbin-environment-no-directory fail "$work/nowhere (VELKBIN of the environment) is no directory" "$work/nowhere"
where velkbin-some-missing fail "$work/partial (VELKBIN) has no fenk, gamsk." - -DVELKBIN="$work/partial"
where beside-velk-some-missing fail "$work/partial (velk's own directory, as VELKBIN is not set) has no fenk, gamsk." - -DVELK="$work/partial/velk"
cp "$demobin/fenk" "$demobin/gamsk" "$work/partial/"
where beside-velk ok "" - -DVELK="$work/partial/velk"

end_checks "the toolchain file took and refused what it should"
