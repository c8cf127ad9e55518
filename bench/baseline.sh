#!/usr/bin/env bash
# Builds the sequential velk, from the commit before the parallel build
# came, in a scratch tree of its own, and prints the path of the program:
# the baseline against which bench/parallel.sh sets velk -j1.
#
#   bench/baseline.sh [commit]   (default: the parent of the first commit
#                                 that added engine/runner.cpp)
#
# The tree and its Release build lie in build/bench-baseline/<commit>; a
# second call for the same commit only prints the path.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

commit=${1:-}
if [ -z "$commit" ]; then
    first=$(git log --format=%H --diff-filter=A -- engine/runner.cpp | tail -n 1)
    [ -n "$first" ] || { echo "baseline: no commit adds engine/runner.cpp; name one" >&2; exit 1; }
    commit=$first^
fi
commit=$(git rev-parse --verify "$commit^{commit}")
dir=$top/build/bench-baseline/$commit
# Older trees build velk into target/ of the build, newer ones into bin/.
velk_of() {
    local place
    for place in bin target; do
        [ -x "$dir/build/$place/velk" ] && { echo "$dir/build/$place/velk"; return; }
    done
    echo "$dir/build/bin/velk"
}
velk=$(velk_of)
if [ ! -x "$velk" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git archive "$commit" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DVELK_BUILD_TESTS=OFF >/dev/null
    cmake --build "$dir/build" --target velk >/dev/null
    velk=$(velk_of)
fi
echo "$velk"
