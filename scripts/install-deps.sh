#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demonstration
# need, when they are missing. Runs without prompts.
#   install-deps.sh [package]...          all of them, and the packages named
#   install-deps.sh --only package...     the packages named, no others
set -euo pipefail

# clang-format-14: the format check (scripts/check-format.sh);
# libclang-rt-14-dev: the fuzzer and sanitizer runtimes of clang 14 (fuzz
# targets); valgrind: the memory check (scripts/memcheck.sh); hyperfine: the
# whole-driver benchmarks (bench/run.sh); groff-base: the man page test;
# python3 and librsvg2-bin: the build timeline's picture
# (scripts/trace-timeline.py) and its test.
packages=(cmake ninja-build g++ clang clang-format-14 libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          binutils valgrind hyperfine groff-base python3 librsvg2-bin)
if [ "${1:-}" = --only ]; then
    shift
    packages=()
fi
missing=()
for package in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # A package of another architecture (wine32:i386 for the Windows tests)
    # needs that architecture known before the package lists are fetched.
    for package in "${missing[@]}"; do
        arch=${package##*:}
        if [ "$arch" != "$package" ] && [ "$arch" != "$(dpkg --print-architecture)" ] &&
            ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            dpkg --add-architecture "$arch"
        fi
    done
    # Another install under way (a second test run on the machine) is waited
    # for rather than failed on.
    wait_lock=(-o DPkg::Lock::Timeout=600)
    apt-get "${wait_lock[@]}" update -q
    apt-get "${wait_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
