#!/usr/bin/env bash
# Runs every test: the normal build, the sanitizer build, a clang build and
# the 32-bit Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake --workflow --preset default
cmake --workflow --preset asan
cmake --workflow --preset clang
bash scripts/test-win32.sh
