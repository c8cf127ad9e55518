# shellcheck shell=bash
# The frame of a build-system test script, sourced by it: a scratch
# directory, removed at exit, and a count of the failed checks.
#   begin_checks <name>    sets work to a fresh scratch directory
#   fail <text>...         reports one failed check and counts it
#   end_checks <text>      prints the text when nothing failed; exits 0 or 1

begin_checks() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/velk-$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    failures=0
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

end_checks() {
    [ "$failures" -eq 0 ] && echo "$1"
    exit $((failures > 0))
}
