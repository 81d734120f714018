#!/bin/sh
# Plays vexol against another engine under the real xboard program on a
# virtual display, and reports the results, the time forfeits and the time
# vexol took per move (from xboard's own record of each move).
#
# usage: tools/xboard-match.sh [-g GAMES] [-p PARALLEL] [-o DIR] [-d DISPLAY] ENGINE 'XBOARD TIME OPTIONS'
#   ENGINE   the opponent's command (an xboard engine, e.g. /usr/games/fairymax),
#            or "vexol" for vexol against itself
#   options  xboard's time control, e.g. '-tc 0:30 -inc 0' (sudden death 30 s),
#            '-tc 0:20 -mps 40' (40 moves in 20 s), '-tc 2 -inc 1' (2 min + 1 s)
# The games are split over PARALLEL matches (default 4) that run side by side,
# on virtual displays from DISPLAY on (default 200).
# Needs Debian's xboard and xvfb; vexol from build/ (or $VEXOL) with the shipped book.
set -eu
games=20
parallel=4
out=
display=200
while getopts g:p:o:d: opt; do
    case $opt in
    g) games=$OPTARG ;;
    p) parallel=$OPTARG ;;
    o) out=$OPTARG ;;
    d) display=$OPTARG ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { sed -n '2,14p' "$0"; exit 2; }
opponent=$1
control=$2
root=$(cd "$(dirname "$0")/.." && pwd)
vexol=${VEXOL:-$root/build/vexol}
[ -x "$vexol" ] || { echo "build vexol first (make)"; exit 1; }
xboard=$(command -v xboard || echo /usr/games/xboard)
[ "$opponent" = vexol ] && opponent=$vexol
out=${out:-$(mktemp -d /tmp/vexol-match-XXXXXX)}
mkdir -p "$out"
cp "$root/book.txt" "$out/book.txt"

# Each match plays its share of the games, vexol first in odd games.
i=0
while [ $i -lt "$parallel" ]; do
    n=$(( (games + parallel - 1 - i) / parallel ))
    if [ "$n" -gt 0 ]; then
        d=$out/m$i
        mkdir -p "$d"
        (cd "$d" && HOME=$d timeout -k 5 7200 xvfb-run -a -n $((display + i)) "$xboard" \
            -fcp "$vexol" -fd "$out" -scp "$opponent" -sd "$d" -mg "$n" $control \
            -autoCallFlag true -xponder -matchPause 500 -pgnExtendedInfo true \
            -adjudicateDrawMoves 150 -xanimate -xexit -soundProgram '' \
            -saveSettingsFile "$d/xboardrc" -saveSettingsOnExit false -sgf "$d/games.pgn" \
            -debug -nameOfDebugFile "$d/xboard.debug" >"$d/xboard.log" 2>&1) &
    fi
    i=$((i + 1))
done
wait
cat "$out"/m*/games.pgn >"$out/games.pgn"

# The report: results, vexol's forfeits, and vexol's time per move (xboard
# notes {score/depth seconds} after each engine move, without the seconds
# when they round to nothing).
python3 - "$out/games.pgn" <<'REPORT'
import re, sys
text = open(sys.argv[1]).read()
games = [g for g in re.split(r'(?=\[Event )', text) if g.strip()]
results, forfeits, times = {}, 0, []
for g in games:
    white = re.search(r'\[White "([^"]*)"\]', g)
    vexol_white = bool(white and white.group(1).startswith('Vexol'))
    result = re.search(r'\[Result "([^"]*)"\]', g)
    results[result.group(1) if result else '?'] = results.get(result.group(1) if result else '?', 0) + 1
    body = re.sub(r'^\[.*\]$', '', g, flags=re.M)
    # Moves and comments in order: a comment after a move belongs to it.
    ply = 0
    for token in re.findall(r'\{[^}]*\}|\d+\.|[^\s{}]+', body):
        if token.startswith('{'):
            c = token[1:-1]
            m = re.match(r'[-+]?[\d.#M]+/\d+(?:\s+([\d.:]+))?', c)
            if m and ply:
                if (ply % 2 == 1) == vexol_white:
                    t = m.group(1) or '0'
                    secs = sum(float(x) * 60 ** i for i, x in enumerate(reversed(t.split(':'))))
                    times.append(secs)
            elif 'on time' in c or 'time forfeit' in c.lower():
                winner_white = c.startswith('White wins') or c.startswith('Black loses') or c.startswith('Black forfeits')
                if winner_white != vexol_white:
                    forfeits += 1
        elif not re.match(r'\d+\.$', token) and token not in ('1-0', '0-1', '1/2-1/2', '*'):
            ply += 1
print('games %d: %s' % (len(games), ', '.join('%s %d' % kv for kv in sorted(results.items()))))
print('vexol time forfeits: %d' % forfeits)
if times:
    print('vexol moves %d, average %.2f s, longest %.2f s' % (len(times), sum(times) / len(times), max(times)))
REPORT
grep -h "extra move" "$out"/m*/xboard.debug 2>/dev/null | sed 's/^/xboard: /' | sort | uniq -c || true
echo "games and logs in $out"
