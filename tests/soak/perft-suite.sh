#!/bin/sh
# The perft suite (tests/data/perft.epd) through vexol-perft: each position at
# its deepest listed depth of at most LIMIT leaves (default 5,000,000). Every
# build's CTest run holds it; the sanitizer build passes a lower limit, as its
# vexol-perft checks the position after every make and undo.
# With --chess960 it takes the Chess960 suite (tests/data/perft960.epd) instead.
# usage: perft-suite.sh [--chess960] VEXOL_PERFT [LIMIT]
suite_file=perft.epd
mode=
if [ "$1" = --chess960 ]; then
    suite_file=perft960.epd
    mode=--chess960
    shift
fi
perft=$1
limit=${2:-5000000}
suite=$(cd "$(dirname "$0")/../data" && pwd)/$suite_file
list="${TMPDIR:-/tmp}/vexol-perft-suite.$$"
failed=0
# One line per position: depth, leaves, FEN.
awk -F' ;' -v limit="$limit" '!/^#/ && NF > 1 {
    depth = 0
    for (i = 2; i <= NF; i++) {
        split($i, f, " ")
        d = substr(f[1], 2)
        if (f[2] + 0 <= limit && d + 0 > depth) { depth = d; leaves = f[2] }
    }
    if (depth) print depth, leaves, $1
}' "$suite" >"$list"
while read -r depth want fen; do
    out=$("$perft" $mode "$depth" "$fen")
    status=$?
    got=$(printf '%s\n' "$out" | sed -n "s/^perft $depth //p")
    if [ "$status" -eq 0 ] && [ "$got" = "$want" ]; then
        echo "perft $depth $want ok: $fen"
    else
        echo "perft $depth: got '$got', expected $want (exit status $status): $fen"
        failed=1
    fi
done <"$list"
rm -f "$list"
exit $failed
