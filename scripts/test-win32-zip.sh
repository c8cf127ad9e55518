#!/usr/bin/env bash
# The Windows package as a user gets it: the win32-release workflow preset
# (Release build for 32-bit Windows, then cpack) makes the .zip; it is
# unpacked into a scratch directory, the tool stand-ins of the same build
# (PE programs) are put beside velk.exe, as the package's readme says the
# toolchain's tools are, and under Wine velk.exe -V shows the banner and
# velk.exe builds a C source with them. Runs in the caller's Wine session
# (scripts/test-win32.sh) or in one of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

bash scripts/install-deps.sh g++-mingw-w64-i686 wine wine32:i386 unzip
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh

cmake --preset win32-release >/dev/null
cmake --build --preset win32-release
rm -f build/packages/velk-*-win32.zip
cpack --preset win32-release >/dev/null
zip=$(ls build/packages/velk-*-win32.zip)
# The name of the tool with the role, as the build lists them.
tool_name() { sed -n "s/^$1 //p" "$top/build/win32-release/tool-names.txt"; }

fail() { echo "test-win32-zip: $*" >&2; exit 1; }
scratch=$(mktemp -d "$TMPDIR/velk-zip.XXXXXX")
unzip -q "$zip" -d "$scratch"
echo "== $(basename "$zip")"
(cd "$scratch" && find . -type f | sort)
dir=$(ls -d "$scratch"/velk-*-win32)
# The toolchain file and every file beside it that it reads.
mapfile -t toolchain_files < <(cd cmake && ls velk-m16c*.cmake Compiler/*.cmake)
for file in velk.exe README.txt LICENSE.txt doc/guide.md doc/README.md \
    "${toolchain_files[@]/#/cmake/}"; do
    [ -f "$dir/$file" ] || fail "$file missing from the zip"
done
grep -q VELKBIN "$dir/README.txt" || fail "README.txt does not say how VELKBIN works"
# The readme names every folder of the zip, as Windows writes it (doc\).
for folder in $(cd "$dir" && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n'); do
    grep -qF "$folder\\" "$dir/README.txt" || fail "README.txt does not name the folder $folder\\"
done

banner=$(wine "$dir/velk.exe" -V 2>&1 | tr -d '\r')
echo "$banner"
grep -q "control program .* v1\.0r0" <<<"$banner" || fail "velk.exe -V shows no banner"

# The stand-ins beside velk.exe, each recording what it received.
cp "$top"/build/win32-release/toolbin/*.exe "$dir/"
work="$scratch/work"
mkdir "$work"
printf 'int main(void) { return 0; }\n' > "$work/a.c"
status=0
(cd "$work" && VELK_STANDIN_LOG="Z:$work/log" wine "$dir/velk.exe" -v -srec a.c) || status=$?
[ $status -eq 0 ] || fail "velk.exe -v -srec a.c ended with status $status"
[ -f "$work/a.sre" ] || fail "the build wrote no a.sre"
tools=$(sed -n 's/^tool //p' "$work/log" | tr -d '\r' | tr '\n' ' ')
expected="$(tool_name cc) $(tool_name asm) $(tool_name link) $(tool_name lc) "
[ "$tools" = "$expected" ] || fail "the build ran: $tools"
echo "velk.exe from the zip built a.sre under Wine with: $tools"
