# The scratch build of the whole-driver benchmarks, for the scripts that
# source this file: in the current directory, 1,000 small C sources in src/
# and the temporary directory tmp/; VELKOPT unset, TMPDIR there and VELKBIN
# the given tool directory.
#
#   bench_sources <tool dir>
#   sources <n>       prints the names of the first n sources
bench_sources() {
    mkdir -p src tmp
    unset VELKOPT
    export TMPDIR=$PWD/tmp
    export VELKBIN=$1
    for ((i = 1; i <= 1000; ++i)); do
        printf 'int f%d(int x) { return x + %d; }\n' "$i" "$i" >"src/s$i.c"
    done
}
sources() { for ((i = 1; i <= $1; ++i)); do printf 'src/s%d.c ' "$i"; done; }
