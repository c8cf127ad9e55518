#!/usr/bin/env bash
# Runs every test: the normal build, the sanitizer build and a clang build.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake --workflow --preset default
cmake --workflow --preset asan
cmake --workflow --preset clang
