#!/usr/bin/env bash
# The main job: builds velk and shows what it does.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
./build/default/target/velk -?
