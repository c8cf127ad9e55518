#!/usr/bin/env bash
# Runs every test: the format check of every C++ file, the normal build (and with it a valgrind memory check of
# real builds, a real C library compiled with make -j16 and two make builds
# side by side in one directory, several rounds), the sanitizer
# build, a clang build, the fuzz targets' corpus and regression replay (and
# timed fuzzing when FUZZ_SECONDS is set), the benchmark programs' build, the
# Linux packages (.deb, .tar.gz), and the 32-bit Windows build and its .zip
# under Wine.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/check-format.sh
cmake --workflow --preset default
bash scripts/memcheck.sh
bash scripts/real-library.sh build/default
bash scripts/stress-make.sh build/default
cmake --workflow --preset asan
cmake --workflow --preset clang
# The benchmarks are not run here (bench/run.sh does), but they must build.
cmake --preset bench
cmake --build --preset bench
bash scripts/test-packages.sh
bash scripts/fuzz.sh
bash scripts/test-win32.sh
