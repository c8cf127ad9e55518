#!/usr/bin/env bash
# Makes the picture of a parallel build's timeline that the user guide shows
# (docs/timeline.png): the example program of examples/ with twenty C
# sources that take gcc -O2 some time, built by velk -j8 -trace with the
# demonstration toolchain, drawn by scripts/trace-timeline.py.
#
#   scripts/timeline-example.sh [picture]   (default docs/timeline.png)
#
# The build runs in build/timeline-example; its trace stays there too.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
picture=${1:-$top/docs/timeline.png}

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target velk velk_demo >/dev/null

run=$top/build/timeline-example
rm -rf "$run"
mkdir -p "$run/src"
cp examples/main.c examples/add.s examples/scale.cpp "$run/src/"
# Sources of different sizes: from six to fourteen functions of nested loops.
for ((k = 1; k <= 20; ++k)); do
    for ((f = 0; f < 6 + k % 5 * 2; ++f)); do
        printf 'int f%d_%d(int *a, int n) { int s = %d; for (int i = 0; i < n; ++i) { ' "$k" "$f" "$f"
        printf 'for (int j = i; j < n; ++j) s += a[i] * a[j] ^ (s >> %d); if (s & %d) s -= a[i]; } ' \
            "$((f % 7 + 1))" "$((f + 1))"
        printf 'return s; }\n'
    done >"$run/src/part$k.c"
done

cd "$run"
parts=$(for ((k = 1; k <= 20; ++k)); do printf 'src/part%d.c ' "$k"; done)
VELKBIN=$top/build/default/demobin "$top/build/default/bin/velk" -j8 -O2 -trace build.json \
    -srec -o example.sre src/main.c src/add.s src/scale.cpp $parts
python3 "$top/scripts/trace-timeline.py" build.json "$picture" \
    --title "velk -j8 -O2: 23 sources (C, assembly, C++) with the demonstration toolchain"
echo "timeline-example: $picture (trace in $run/build.json)"
