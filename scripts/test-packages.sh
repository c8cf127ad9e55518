#!/usr/bin/env bash
# The Linux packages as a user gets them: the release workflow preset
# (Release build, then cpack) makes the .deb and the .tar.gz. The .deb is
# unpacked into a scratch root (dpkg -x, no root needed); the installed velk
# shows its banner and builds the example program with the demonstration
# tools from libexec/velk/demo into S-records. The .tar.gz must hold the
# same files as the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/packages/velk*.deb build/packages/velk-*-Linux.tar.gz
cpack --preset release >/dev/null
deb=$(ls build/packages/velk_*.deb)
tgz=$(ls build/packages/velk-*-Linux.tar.gz)
# The tools' names as the build lists them: "<role> <name>" a line.
tool_names=$(cut -d' ' -f2 "$top/build/release/tool-names.txt")

fail() { echo "test-packages: $*" >&2; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velk-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

root="$scratch/root"
dpkg -x "$deb" "$root"
echo "== $(basename "$deb")"
deb_files=$(cd "$root/usr" && find . -type f | sort)
echo "$deb_files"
# The toolchain file and every file beside it that it reads.
mapfile -t toolchain_files < <(cd cmake && ls velk-m16c*.cmake Compiler/*.cmake)
for file in bin/velk share/man/man1/velk.1 share/doc/velk/guide.md share/doc/velk/README.md \
    share/doc/velk/LICENSE "${toolchain_files[@]/#/share/velk/cmake/}"; do
    [ -f "$root/usr/$file" ] || fail "$file missing from the .deb"
done
# Every file the man page points to is in the package.
for file in $(sed 's/\\-/-/g' "$root/usr/share/man/man1/velk.1" |
    grep -Eo '(^|[ (])(share|scripts)/[A-Za-z0-9_./-]*[A-Za-z0-9_]' | tr -d ' ('); do
    [ -e "$root/usr/$file" ] || fail "the man page names $file, which the .deb does not hold"
done
[ -x "$root/usr/share/velk/trace-timeline.py" ] || fail "share/velk/trace-timeline.py is no program"
for tool in $tool_names; do
    [ -x "$root/usr/libexec/velk/demo/$tool" ] || fail "demonstration tool $tool missing"
    [ ! -e "$root/usr/bin/$tool" ] || fail "$tool must not be in bin/"
done

mkdir "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz"
tgz_files=$(cd "$scratch"/tgz/velk-*-Linux && find . -type f | sort)
[ "$tgz_files" = "$deb_files" ] || fail "the .tar.gz and the .deb hold different files"

velk="$root/usr/bin/velk"
banner=$("$velk" -V 2>&1)
echo "$banner"
grep -q "control program .* v1\.0r0" <<<"$banner" || fail "velk -V shows no banner"

if [ "$(uname -m)" != x86_64 ]; then
    echo "test-packages: examples/add.s is x86-64 assembly; no example build on $(uname -m)"
    exit 0
fi
work="$scratch/work"
mkdir "$work"
(cd "$work" && VELKBIN="$root/usr/libexec/velk/demo" "$velk" -v -srec -o example.sre \
    "$top/examples/main.c" "$top/examples/add.s" "$top/examples/scale.cpp") ||
    fail "the installed velk failed to build the example"
objcopy -I srec -O binary "$work/example.sre" "$work/example.bin" ||
    fail "example.sre is no S-record file"
[ -s "$work/example.bin" ] && [ -s "$work/example.map" ] || fail "no program image or map"
echo "the installed velk built example.sre ($(wc -c < "$work/example.bin") bytes of image)"
