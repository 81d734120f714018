#!/bin/sh
# The perft suite (tests/data/perft.epd) through vexol-perft: each position at
# its deepest listed depth of at most LIMIT leaves (default 5,000,000).
# usage: perft-suite.sh VEXOL_PERFT [LIMIT]
perft=$1
limit=${2:-5000000}
suite=$(cd "$(dirname "$0")/../data" && pwd)/perft.epd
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
}' "$suite" >"${TMPDIR:-/tmp}/vexol-perft-suite.$$"
while read -r depth want fen; do
    got=$("$perft" "$depth" "$fen" | sed -n "s/^perft $depth //p")
    if [ "$got" = "$want" ]; then
        echo "perft $depth $want ok: $fen"
    else
        echo "perft $depth: got '$got', expected $want: $fen"
        failed=1
    fi
done <"${TMPDIR:-/tmp}/vexol-perft-suite.$$"
rm -f "${TMPDIR:-/tmp}/vexol-perft-suite.$$"
exit $failed
