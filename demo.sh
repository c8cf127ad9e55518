#!/usr/bin/env bash
# The main job: builds velk and the demonstration toolchain, then lets velk
# build the example program (C, assembly and C++) into an S-record file,
# showing every command on the way.
#
# The demonstration tools do the work of the M16C tools with the host's gcc,
# g++ and binutils: the result is host (x86-64) code, not M16C code.
#
# Needs cmake, ninja, gcc and g++, and binutils; only what is missing is
# installed (Debian's packages, which takes root), so on a machine that has
# them it runs as any user. The tests' own needs are test.sh's business.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
{ command -v gcc && command -v g++; } >/dev/null || missing+=(g++)
for tool in as ld objcopy nm size; do
    command -v "$tool" >/dev/null || { missing+=(binutils); break; }
done
if [ ${#missing[@]} -gt 0 ]; then
    bash scripts/install-deps.sh --only "${missing[@]}"
fi

if [ "$(uname -m)" != x86_64 ]; then
    echo "examples/add.s is x86-64 assembly for the host assembler; this host is $(uname -m)." >&2
    exit 1
fi

cmake --preset demo >/dev/null
cmake --build --preset demo

velk=$top/build/demo/bin/velk
# The build's scratch directory: made afresh, left for a look afterwards.
run=$top/build/demo/run
rm -rf "$run"
mkdir -p "$run"
cd "$run"

echo
echo "== velk builds examples/main.c, add.s and scale.cpp into example.sre"
echo "   (+ lines: velk's commands; -> lines: the host commands the demonstration tools run)"
echo
# VELKBIN names the directory of the tools velk runs.
VELKBIN=$top/build/demo/demobin VELK_DEMO_VERBOSE=1 \
    "$velk" -v -srec -o example.sre \
    "$top/examples/main.c" "$top/examples/add.s" "$top/examples/scale.cpp"

echo
echo "== the first lines of example.sre"
head -n 5 example.sre
echo
echo "== example.map"
cat example.map
echo
objcopy -I srec -O binary example.sre example.bin
echo "== objcopy reads example.sre back: $(wc -c < example.bin) bytes of program image"
echo "   (files left in $run)"
