# Rounds of hyperfine comparisons and their medians and ratios, for the
# benchmark scripts that source this file. The sourcing script sets:
#   rounds   how many rounds each comparison runs
#   work     a scratch directory (hyperfine's round file and log go there)
#   results  the file the rounds append "label round command-index
#            median-seconds" lines to
#   cpu      the processor the commands run on when pinned
# and may set warmup (runs before timing, default 2), ms_digits (digits
# after the point in ms, default 2) and prepare (a command run before every
# timed run of every command, untimed; split into words, no shell).

# bench_build <target>...: what a benchmark needs before it measures: the
# packages installed, the bench preset configured into $build
# (VELK_BENCH_BUILD, else build/bench under $top) and the targets built.
bench_build() {
    bash "$top/scripts/install-deps.sh"
    build=${VELK_BENCH_BUILD:-$top/build/bench}
    cmake --preset bench -B "$build" >/dev/null
    cmake --build "$build" --target "$@"
}

# measure <label> <runs> <command>...: the rounds of one comparison. Each
# round runs hyperfine once over all commands, in an order rotated by the
# round, so that the drift of a busy machine cancels out. The commands run
# on processor $cpu unless pinned=0 is given for the call.
measure() {
    local label=$1 runs=$2
    shift 2
    local commands=("$@")
    local count=$# round k
    local run_on=()
    [ "${pinned:-1}" = 1 ] && run_on=(taskset -c "$cpu")
    for ((round = 0; round < rounds; ++round)); do
        local order=() given=()
        for ((k = 0; k < count; ++k)); do
            order+=($(((k + round) % count)))
            given+=("${commands[${order[k]}]}")
        done
        # hyperfine's warnings about outliers go to a log: the rounds are
        # there to deal with them.
        "${run_on[@]}" hyperfine -N --style none --warmup "${warmup:-2}" --runs "$runs" \
            ${prepare:+--prepare "$prepare"} \
            --export-csv "$work/round.csv" "${given[@]}" >/dev/null 2>>"$work/hyperfine.log" ||
            { echo "bench: hyperfine failed on $label, see $work/hyperfine.log" >&2; exit 1; }
        awk -F, -v label="$label" -v round="$round" -v order="${order[*]}" '
            BEGIN { split(order, index_of, " ") }
            NR > 1 { print label, round, index_of[NR - 1], $4 }' "$work/round.csv" >>"$results"
    done
}

# median_of <label> <index>: the median over the rounds of that command's
# median, in seconds.
median_of() {
    awk -v label="$1" -v i="$2" '$1 == label && $3 == i { print $4 }' "$results" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratio_of <label> <index> <reference index>: "median min max" of the
# rounds' ratios.
ratio_of() {
    awk -v label="$1" -v i="$2" -v j="$3" '
        $1 == label && $3 == i { a[$2] = $4 }
        $1 == label && $3 == j { b[$2] = $4 }
        END { for (r in a) print a[r] / b[r] }' "$results" | sort -g |
        awk '{ v[NR] = $1 } END {
            m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%.3f  (rounds %.3f-%.3f)", m, v[1], v[NR] }'
}

ms() { awk -v s="$1" -v d="${ms_digits:-2}" 'BEGIN { printf "%9.*f ms", d, s * 1000 }'; }
