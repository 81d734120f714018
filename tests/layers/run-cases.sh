#!/bin/sh
# A check of the sources (tools/check-*.sh) on small trees of one file each:
# whether it passes or fails each case of CASES-FILE, whose lines read
# "file|text|pass or fail" (\n in the text between lines; # starts a comment).
# usage: run-cases.sh CHECK-SCRIPT CASES-FILE
set -u
check=$1
cases=$2
name=$(basename "$check" .sh)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
count=0

while IFS='|' read -r file text expect; do
    case "$file" in '' | '#'*) continue ;; esac
    count=$((count + 1))
    rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")"
    printf '%b\n' "$text" > "$tmp/tree/$file"
    if sh "$check" "$tmp/tree" > "$tmp/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$expect" ]; then
        echo "$name: $file with '$text': $got, $expect expected"
        cat "$tmp/out"
        failures=$((failures + 1))
    fi
done < "$cases"

[ "$count" -gt 0 ] || { echo "$name: no case read from $cases"; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "$name: every case as expected"
