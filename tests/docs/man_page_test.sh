#!/usr/bin/env bash
# The man page renders without a single warning (groff with every warning
# on, and mandoc's linter too where it is installed), has the sections a
# man page promises, and describes every option that velk -? lists.
#   man_page_test.sh <page> <velk>
set -uo pipefail
page=$1
velk=$2
status=0

out=$(groff -ww -man -z "$page" 2>&1)
rc=$?
if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "groff -ww -man -z $page (status $rc):"
    echo "$out"
    status=1
fi
if command -v mandoc >/dev/null; then
    # mandoc's style notes (-W warning and up are faults; "style" is not).
    out=$(mandoc -T lint -W warning "$page" 2>&1)
    rc=$?
    if [ $rc -ne 0 ] || [ -n "$out" ]; then
        echo "mandoc -T lint $page (status $rc):"
        echo "$out"
        status=1
    fi
fi
# The page must say something: its name line and every section it promises.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "no section $section in $page"; status=1; }
done
# Each option of the usage text, without its value (-M<s|l>: -M, -g[fln]:
# -g), as a word of the page's text.
text=$(sed 's/\\-/-/g' "$page")
while read -r option; do
    pattern=$(printf '%s' "$option" | sed 's/[][\.*^$?+(){}|/]/\\&/g')
    grep -Eq "(^|[^A-Za-z0-9+-])$pattern([^A-Za-z0-9+]|\$)" <<<"$text" ||
        { echo "velk -? lists $option; $page does not"; status=1; }
done < <("$velk" -? 2>/dev/null | sed -n 's/^\t\(-[^ \t<[]*\).*/\1/p')
exit $status
