#!/usr/bin/env bash
# Runs the runnable examples of the documentation, so that the docs stay true.
#   doc_examples_test.sh <velk> <demobin> <source dir> <file.md>...
#
# The marking: a fenced block whose info string is "sh doc-test" is an
# example to run; any other block (plain "sh", a synopsis, output) is only
# shown. Words after "doc-test" set what is expected:
#
#   ```sh doc-test               the block must end with status 0
#   ```sh doc-test status=1      ... with status 1
#   ```sh doc-test velk-on-path  velk is on PATH (the text around says so)
#
# A block with the info string "text doc-output" right after a runnable one
# (blank lines between allowed) lists texts that its output (standard output
# and standard error together) must hold, each within one line: a message
# whole, or the part of a command line that names no directory. With
# "text doc-output exact" the output must be the block's text itself.
#
# Each block runs on its own, with bash -e -o pipefail, in a fresh scratch
# directory laid out as a checkout after ./demo.sh: examples/ (a copy), the
# other files and directories of the source tree (links to them),
# build/demo/bin/velk (the velk under test) and build/demo/demobin (the
# demonstration tools); build/default/ has the same two. velk is not on PATH
# unless the block is marked so; VELKBIN, VELKOPT and VELK_DEMO_VERBOSE are
# unset, so a block that needs the tools says where they are, as a reader
# would have to. HOME is a scratch directory of the block's own. The block
# starts in the scratch directory's top, the checkout's root.
#
# Exits 77 (skipped) on a host whose assembler cannot take examples/add.s.
set -uo pipefail
velk=$1
demobin=$2
source_dir=$3
shift 3

if [ "$(uname -m)" != x86_64 ]; then
    echo "examples/add.s is x86-64 assembly; this host is $(uname -m)"
    exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/velk-doc-examples.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Every runnable block of a file as <n>.sh, with <n>.where (file:line),
# <n>.status and, when one follows, <n>.expect.
extract() {
    awk -v out="$scratch/blocks" -v file="$1" -v first="$2" '
        function close_block() { if (target != "") close(target); target = "" }
        BEGIN { n = first - 1; state = "text" }
        state == "text" && /^```/ {
            info = substr($0, 4)
            if (info ~ /^sh doc-test( |$)/) {
                n++
                status = 0
                if (match(info, /status=[0-9]+/)) status = substr(info, RSTART + 7, RLENGTH - 7)
                print file ":" NR > (out "/" n ".where"); close(out "/" n ".where")
                print status > (out "/" n ".status"); close(out "/" n ".status")
                if (info ~ / velk-on-path( |$)/) printf "" > (out "/" n ".path")
                target = out "/" n ".sh"
                printf "" > target
                state = "run"
            } else if (info ~ /^text doc-output( |$)/ && after_run) {
                target = out "/" n ".expect"
                if (info ~ / exact( |$)/) target = out "/" n ".exact"
                printf "" > target
                state = "expect"
            } else {
                state = "other"
            }
            after_run = 0
            next
        }
        state != "text" && /^```[ \t]*$/ {
            close_block()
            after_run = (state == "run")
            state = "text"
            next
        }
        state == "run" || state == "expect" { print > target; next }
        state == "text" && !/^[ \t]*$/ { after_run = 0 }
        END { print n > (out "/count") }
    ' "$1"
}

mkdir "$scratch/blocks"
echo 0 > "$scratch/blocks/count"
for doc in "$@"; do
    extract "$doc" $(($(cat "$scratch/blocks/count") + 1))
done
count=$(cat "$scratch/blocks/count")
if [ "$count" -eq 0 ]; then
    echo "no runnable examples (\`\`\`sh doc-test) in: $*"
    exit 1
fi

failed=0
for n in $(seq 1 "$count"); do
    where=$(cat "$scratch/blocks/$n.where")
    expected=$(cat "$scratch/blocks/$n.status")
    tree="$scratch/tree$n"
    mkdir -p "$tree/build" "$tree/home"
    cp -R "$source_dir/examples" "$tree/examples"
    for entry in "$source_dir"/*; do
        case ${entry##*/} in build | examples) continue ;; esac
        ln -s "$entry" "$tree/${entry##*/}"
    done
    for build in demo default; do
        mkdir -p "$tree/build/$build/bin"
        ln -s "$velk" "$tree/build/$build/bin/velk"
        ln -s "$demobin" "$tree/build/$build/demobin"
    done
    path=$PATH
    [ -f "$scratch/blocks/$n.path" ] && path="$tree/build/demo/bin:$PATH"
    output=$(cd "$tree" &&
        env -u VELKBIN -u VELKOPT -u VELK_DEMO_VERBOSE PATH="$path" HOME="$tree/home" \
            bash -e -o pipefail "$scratch/blocks/$n.sh" 2>&1)
    status=$?
    problem=
    [ "$status" -eq "$expected" ] || problem="status $status, the docs expect $expected"
    if [ -z "$problem" ] && [ -f "$scratch/blocks/$n.expect" ]; then
        while IFS= read -r line; do
            [ -z "$line" ] && continue
            grep -qF -- "$line" <<<"$output" || { problem="no line with: $line"; break; }
        done < "$scratch/blocks/$n.expect"
    fi
    if [ -z "$problem" ] && [ -f "$scratch/blocks/$n.exact" ] &&
        [ "$output" != "$(cat "$scratch/blocks/$n.exact")" ]; then
        problem="the output is not the one shown:
$(diff <(cat "$scratch/blocks/$n.exact") <(echo "$output") | sed 's/^/      /')"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL $where: $problem"
        sed 's/^/    | /' "$scratch/blocks/$n.sh"
        echo "$output" | sed 's/^/    > /'
        failed=1
    else
        echo "ok   $where"
    fi
done
exit $failed
