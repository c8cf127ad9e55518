#!/usr/bin/env bash
# Builds velk, the tool stand-ins and every test for 32-bit Windows with the
# MinGW-w64 cross compiler and runs the whole suite (unit and end to end)
# under Wine: the win32 workflow preset, in a Wine prefix made for this run
# and removed at its end. Installs what the machine lacks first.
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
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh g++-mingw-w64-i686 googletest wine wine32:i386

start=$SECONDS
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

cmake --workflow --preset win32
echo "win32 leg: $((SECONDS - start)) s from a fresh Wine prefix"
