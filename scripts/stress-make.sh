#!/usr/bin/env bash
# Stress test of builds side by side: two make builds, each with make -j,
# in one directory at the same time, both of C and C++ sources compiled one
# by one (velk -c) and linked (velk -o), on the tool stand-ins, for several
# rounds. Odd rounds keep the temporary files in the build directory, even
# rounds in one TMPDIR that both builds share. Every round starts from a
# fresh directory; after it, the directory must hold exactly what the two
# builds make (sources, objects, template information files, the programs
# and their maps, the instantiation objects in Template.dir, which the -c
# runs keep) and the shared TMPDIR nothing. The stand-in pre-linker checks
# that every instantiation object of a program is there when it is linked.
#
#   scripts/stress-make.sh [build-dir]   default build/default (needs
#                                        bin/velk and toolbin/)
# Environment: STRESS_SECONDS (default 50) bounds the time: no round starts
# after it; STRESS_ROUNDS (default 40) the rounds; STRESS_JOBS (default 16)
# the -j of each make.
#
# Prints the rounds run, the velk processes that ran at once at the most
# (sampled), the builds lost and the files left behind; fails when a build
# was lost or a file left.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
velk="$build/bin/velk"
toolbin="$build/toolbin"
[ -x "$velk" ] && [ -d "$toolbin" ] || { echo "stress-make.sh: no velk or toolbin in $build" >&2; exit 2; }
command -v make >/dev/null || { echo "stress-make.sh: make is not installed" >&2; exit 2; }

seconds=${STRESS_SECONDS:-50}
max_rounds=${STRESS_ROUNDS:-40}
jobs=${STRESS_JOBS:-16}
c_sources=12
cxx_sources=8

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velk-stress.XXXXXX")
sampler=
cleanup() {
    [ -n "$sampler" ] && kill "$sampler" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# The sources of project p, the makefile that builds them, and the files a
# build of it leaves, one a line.
write_project() {
    local dir=$1 p=$2 i
    for ((i = 0; i < c_sources; ++i)); do
        echo "int ${p}_c$i;" >"$dir/${p}_c$i.c"
        printf '%s\n' "${p}_c$i.c" "${p}_c$i.obj" >>"$dir/expected"
    done
    for ((i = 0; i < cxx_sources; ++i)); do
        printf 'instantiate %s_t%d\ninstantiate %s_u%d\n' "$p" "$i" "$p" "$i" >"$dir/${p}_x$i.cpp"
        printf '%s\n' "${p}_x$i.cpp" "${p}_x$i.obj" "${p}_x$i.ti" \
            "Template.dir/${p}_t$i.obj" "Template.dir/${p}_u$i.obj" >>"$dir/expected"
    done
    printf '%s\n' "$p.abs" "$p.map" "$p.mk" >>"$dir/expected"
    # The C++ sources first: both builds start by creating the instantiation
    # directory, at the same moment, on a tree where it does not exist yet.
    cat >"$dir/$p.mk" <<EOF
objects := \$(patsubst %.cpp,%.obj,\$(wildcard ${p}_x*.cpp)) \$(patsubst %.c,%.obj,\$(wildcard ${p}_c*.c))
$p.abs: \$(objects)
	"$velk" -o \$@ \$^
%.obj: %.c
	"$velk" -c \$<
%.obj: %.cpp
	"$velk" -c \$<
EOF
}

# The most velk processes seen running at one moment, sampled from /proc
# into the file until killed.
sample_processes() {
    local most=0 now
    while :; do
        now=$(grep -l -s "^$velk" /proc/[0-9]*/cmdline 2>/dev/null | wc -l || true)
        if ((now > most)); then
            most=$now
            echo "$most" >"$scratch/most"
        fi
        sleep 0.01
    done
}

echo 0 >"$scratch/most"
sample_processes &
sampler=$!

export VELKBIN="$toolbin"
export VELK_STANDIN_INSTOBJ=1
unset VELKOPT VELK_STANDIN_LOG VELK_STANDIN_FAIL VELK_STANDIN_SLEEP VELK_STANDIN_SIGNAL \
    VELK_STANDIN_NOWRITE VELK_STANDIN_LINGER
rounds=0
lost=0
left=0
start=$SECONDS
while ((rounds < max_rounds && SECONDS - start < seconds)); do
    rounds=$((rounds + 1))
    dir="$scratch/round$rounds"
    tmp="$scratch/tmp$rounds"
    mkdir -p "$dir" "$tmp"
    : >"$dir/expected"
    write_project "$dir" a
    write_project "$dir" b
    if ((rounds % 2 == 0)); then export TMPDIR="$tmp"; else unset TMPDIR; fi
    status_a=0
    status_b=0
    (cd "$dir" && make -s -f a.mk -j"$jobs" >"$scratch/a.out" 2>&1) &
    make_a=$!
    (cd "$dir" && make -s -f b.mk -j"$jobs" >"$scratch/b.out" 2>&1) &
    make_b=$!
    wait "$make_a" || status_a=$?
    wait "$make_b" || status_b=$?
    unset TMPDIR
    for p in a b; do
        status_var="status_$p"
        if [ "${!status_var}" -ne 0 ] || [ ! -f "$dir/$p.abs" ]; then
            lost=$((lost + 1))
            echo "round $rounds: the build of $p was lost (make status ${!status_var}):" >&2
            head -n 20 "$scratch/$p.out" >&2
        fi
    done
    sort -o "$dir/expected" "$dir/expected"
    (cd "$dir" && find . -type f ! -name expected | sed 's|^\./||' | sort) >"$scratch/found"
    extra=$(comm -13 "$dir/expected" "$scratch/found" | wc -l)
    missing=$(comm -23 "$dir/expected" "$scratch/found" | wc -l)
    in_tmp=$(find "$tmp" -mindepth 1 | wc -l)
    if ((extra + in_tmp > 0)); then
        echo "round $rounds: left behind:" >&2
        comm -13 "$dir/expected" "$scratch/found" >&2
        find "$tmp" -mindepth 1 >&2
    fi
    if ((missing > 0)); then
        echo "round $rounds: missing:" >&2
        comm -23 "$dir/expected" "$scratch/found" >&2
    fi
    left=$((left + extra + in_tmp))
    # A missing product is a lost build even when make did not notice.
    ((missing > 0 && status_a == 0 && status_b == 0)) && lost=$((lost + 1))
    rm -rf "$dir" "$tmp"
done
kill "$sampler" 2>/dev/null
wait "$sampler" 2>/dev/null || true
sampler=
processes=$(cat "$scratch/most")
echo "stress-make: rounds $rounds, builds $((2 * rounds)) (make -j$jobs twice side by side)," \
    "velk processes at once: up to $processes, builds lost: $lost, files left: $left"
((rounds > 0 && lost == 0 && left == 0))
