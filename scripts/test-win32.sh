#!/usr/bin/env bash
# Builds velk, the tool stand-ins and every test for 32-bit Windows with the
# MinGW-w64 cross compiler and runs the whole suite (unit and end to end)
# under Wine: the win32 workflow preset, in a Wine prefix made for this run
# and removed at its end (scripts/wine-session.sh). Then checks the Windows
# package in the same session (scripts/test-win32-zip.sh). Installs what the
# machine lacks first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh g++-mingw-w64-i686 googletest wine wine32:i386

start=$SECONDS
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh

cmake --workflow --preset win32
echo "win32 leg: $((SECONDS - start)) s from a fresh Wine prefix"
bash scripts/test-win32-zip.sh
echo "win32 leg with the package: $((SECONDS - start)) s"
