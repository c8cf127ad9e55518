# What the build-system tests share, sourced with a label:
#   source "$(dirname "$0")/scratch.sh" <label>
# a scratch directory $work (removed at the end) with TMPDIR in it, and
# fail, which reports a failure and counts it in $failures.
work=$(mktemp -d "${TMPDIR:-/tmp}/velk-$1.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
