# A Wine session for the Windows tests, sourced by the scripts that run
# Windows programs (scripts/test-win32.sh, scripts/test-win32-zip.sh): a Wine
# prefix made for the run, one Wine server for all of it, and both removed
# when the sourcing script ends. A script started from inside a session
# (VELK_WINE_SESSION set) uses that session instead of making another.
#
# Wine and its temporary directory. A Wine process started from here finds
# its server (wineserver) through a directory that the server made under the
# Unix TMPDIR of its time (wine 8 as Debian builds it: /run/user/<uid> when
# that exists, else "$TMPDIR/wine-XXXXXX", whose name it notes in the
# prefix). A process started with another TMPDIR would not find that server
# and would start a second one on the same prefix. So TMPDIR is set once,
# here, for everything this script runs (the server, wineboot, the build,
# which lists the tests by running them, and ctest), to a directory inside
# the run's own temporary tree, so that the server's directory goes with it.
# The tests themselves only ever change TMPDIR inside the Windows
# environment of the programs they start: a Windows program started by
# another is handed its parent's connection to the server and never looks
# for the directory, whatever TMPDIR it was given.
if [ -n "${VELK_WINE_SESSION:-}" ]; then
    return 0
fi
export VELK_WINE_SESSION=1
run_root=$(mktemp -d "${TMPDIR:-/tmp}/velk-wine.XXXXXX")
export WINEPREFIX="$run_root/prefix"
export TMPDIR="$run_root/tmp"
mkdir "$WINEPREFIX" "$TMPDIR"
export WINEARCH=win32
export WINEDEBUG=-all
# No offer to download Mono or Gecko: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="

stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$run_root"
}
trap stop_wine EXIT

# One server for the whole suite, instead of one started (and stopped) for
# every test program. It must come first: wineboot would start a server of
# its own. wineboot then makes the prefix and starts Wine's own service
# processes, which stay for as long as the server does; they are started
# here, with no standard streams that anyone waits on (had a test started
# them, they would keep its output pipe open and ctest would wait forever).
wineserver -p
wineboot -i </dev/null >/dev/null 2>&1

