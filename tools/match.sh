#!/bin/sh
# Measures vexol's strength: many games against another engine under the real
# xboard program, each on its own virtual display, from fixed openings played
# with both colours; then the score, an Elo estimate and how the games ended.
#
# usage: tools/match.sh [-g GAMES] [-p PARALLEL] [-a 'ARGS'] [-b 'ARGS'] [-u]
#                       [-o 'OPTIONS'] [-f OPENINGS] [-d DIR] ENGINE 'XBOARD TIME OPTIONS'
#   ENGINE    the opponent's command: an xboard engine (/usr/games/fairymax,
#             /usr/games/phalanx, /usr/games/hoichess, sjeng), a UCI engine
#             with -u (/usr/games/stockfish, through polyglot), gnuchess (which
#             is always run over UCI), or "vexol" for vexol against a second
#             vexol (its arguments by -b)
#   time      xboard's time control: '-tc 1 -mps 40' (40 moves in 60 s),
#             '-tc 0:20 -mps 40', '-tc 2 -inc 1' (2 min + 1 s), '-tc 0:30 -inc 0'
#   -g GAMES  games to play (default 100)
#   -p N      games played at once (default: processors minus one; only one
#             engine of a game thinks at a time, without pondering)
#   -a ARGS   vexol's command-line arguments (xboard splits them at spaces)
#   -b ARGS   the second vexol's arguments, when ENGINE is vexol
#   -u        ENGINE speaks UCI: xboard runs it through /usr/games/polyglot
#   -o OPTS   the opponent's options, 'NAME=VALUE,NAME=VALUE' (xboard's
#             -secondOptions), e.g. 'UCI_LimitStrength=true,UCI_Elo=1350'
#   -f FILE   the openings, one FEN a line (default tools/match-openings.epd)
#   -v NAME   xboard's variant, e.g. fischerandom with -f tools/match-openings-960.epd
#   -d DIR    where the games go (default a new /tmp/vexol-match-XXXXXX)
# Game n starts from opening (n+1)/2 of the file (from its start again when all
# are used): vexol has White in odd games, Black in even ones, so each opening
# is played once with each colour. Every game is its own xboard process (its
# own display, HOME and settings file) with freshly started engines; a game
# whose xboard makes no progress for longer than a move can take is ended and
# reported as hung. vexol from build/ (or $VEXOL), with the shipped book.txt.
set -eu
games=100
parallel=
vexol_args=
second_args=
uci=false
options=
openings=
variant=
out=
usage() { sed -n '6,31p' "$0" | sed 's/^# \{0,1\}//'; exit "${1:-2}"; }
while getopts hg:p:a:b:uo:f:v:d: opt; do
    case $opt in
    h) usage 0 ;;
    g) games=$OPTARG ;;
    p) parallel=$OPTARG ;;
    a) vexol_args=$OPTARG ;;
    b) second_args=$OPTARG ;;
    u) uci=true ;;
    o) options=$OPTARG ;;
    f) openings=$OPTARG ;;
    v) variant=$OPTARG ;;
    d) out=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
opponent=$1
control=$2
case $games in '' | *[!0-9]*) usage ;; esac
[ "$games" -gt 0 ] || usage

# Paths are made absolute: each game runs in its own folder.
here=$(pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$here/$1" ;; esac; }
root=$(cd "$(dirname "$0")/.." && pwd)
vexol=$(absolute "${VEXOL:-$root/build/vexol}")
[ -x "$vexol" ] || { echo "build vexol first (make), or set VEXOL"; exit 1; }
openings=$(absolute "${openings:-$root/tools/match-openings.epd}")
[ -r "$openings" ] || { echo "no openings file $openings"; exit 1; }
# Debian keeps xboard, polyglot and most engines in /usr/games.
PATH=$PATH:/usr/games
export PATH
xboard=$(command -v xboard || echo /usr/games/xboard)
[ -x "$xboard" ] || { echo "xboard is not installed (apt-get install xboard xvfb xauth)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (apt-get install xvfb xauth)"; exit 1; }
if [ -z "$parallel" ]; then
    parallel=$(($(nproc 2>/dev/null || echo 2) - 1))
fi
case $parallel in '' | *[!0-9]*) usage ;; esac
[ "$parallel" -ge 1 ] || parallel=1
[ "$parallel" -le "$games" ] || parallel=$games
out=$(absolute "${out:-$(mktemp -d /tmp/vexol-match-XXXXXX)}")
[ ! -e "$out/games" ] || { echo "$out already holds games: give another folder"; exit 1; }
mkdir -p "$out/games"
cp "$root/book.txt" "$out/book.txt"
# xboard counts every line of a position file, so comments and blank lines go.
grep -v -e '^#' -e '^[[:space:]]*$' "$openings" >"$out/openings.epd" || true
positions=$(wc -l <"$out/openings.epd")
[ "$positions" -gt 0 ] || { echo "no positions in $openings"; exit 1; }

# The engines. A relative opponent path is taken from where the script was started.
case $opponent in
*/*) first_word=${opponent%% *}; opponent="$(absolute "$first_word")${opponent#"$first_word"}" ;;
esac
version=$("$vexol" --version 2>/dev/null | sed 's/^vexol //') || version=
first_name="vexol${version:+ $version}${vexol_args:+ $vexol_args}"
first_cmd="$vexol${vexol_args:+ $vexol_args}"
second_name=
second_dir=
if [ "$opponent" = vexol ]; then
    second_cmd="$vexol${second_args:+ $second_args}"
    second_name="vexol${version:+ $version}${second_args:+ $second_args}"
    [ "$second_name" != "$first_name" ] || second_name="$second_name (2)"
    second_dir=$out
    uci=false
else
    second_cmd=$opponent
fi
# Fairy-Max 5.0b answers a command it does not know with an error line and
# then, about every other time, dies of a segmentation fault (it depends on
# where the system lays out its memory). xboard tells both engines "computer"
# when a game between two programs starts, and Fairy-Max does not know that
# command: it crashed before its first move, lost on time, and the xboard of
# that match waited for it for ever. Sending it no "computer" avoids the crash
# during the game; it also does not know "result", which comes at the end,
# but every game here starts a new engine anyway.
no_computer=false
note=
case $(basename "${second_cmd%% *}") in
fairymax | shamax | maxqi) no_computer=true ;;
gnuchess)
    # GNU Chess 6 in xboard mode answers "protover 2" only when the next
    # command comes, after xboard has given up waiting for its features (10 s):
    # it then sets up the openings by "edit" and loses on time. Its UCI mode
    # through polyglot plays normally.
    if [ "$uci" = false ]; then
        second_cmd="${second_cmd%% *} -u"
        uci=true
        note="(GNU Chess plays over UCI: $second_cmd)"
    fi ;;
esac
# xboard sends check options as 1 or 0, and polyglot reads anything but 1 as
# false: "true" and "false" are turned into those.
options=$(printf '%s\n' "$options" | sed -e 's/=[Tt]rue,/=1,/g; s/=[Tt]rue$/=1/; s/=[Ff]alse,/=0,/g; s/=[Ff]alse$/=0/')
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
if [ "$uci" = true ] && [ ! -x "$polyglot" ]; then
    echo "polyglot is not installed (apt-get install polyglot)"; exit 1
fi

# How long a game and a single move may take at this time control: a game
# with no progress in its xboard log for longer than the longest move is hung,
# and no game outlasts both clocks over 150 moves (xboard adjudicates a draw
# there).
# shellcheck disable=SC2046,SC2086 # the time options are separate words
set -- $(python3 - $control <<'LIMITS'
import math, sys
def seconds(text):
    parts = [float(x) for x in text.split(':')]
    return parts[0] * 60 + (parts[1] if len(parts) > 1 else 0)
args, tc, mps, inc, st = sys.argv[1:], 300.0, 40, -1.0, None
for i, a in enumerate(args[:-1]):
    v = args[i + 1]
    if a in ('-tc', '-timeControl'): tc = seconds(v)
    elif a in ('-mps', '-movesPerSession'): mps = max(1, int(v))
    elif a in ('-inc', '-timeIncrement'): inc = float(v)
    elif a in ('-st', '-searchTime'): st = seconds(v) if ':' in v else float(v) * 60
if st is not None:
    move, side = st, 150 * st
elif inc >= 0:
    move, side = tc + inc, tc + 150 * inc
else:
    move, side = tc, tc * math.ceil(150 / mps)
print(int(move + 60), int(2 * side * 1.2 + 120))
LIMITS
)
stall=$1
cap=$2

# One game: its own folder (HOME, settings, logs, PGN), its own session so
# that all of its processes can be ended together, its own display.
play() {
    g=$1
    display=$2
    d=$out/games/$(printf '%04d' "$g")
    mkdir -p "$d"
    opening=$(( (g - 1) / 2 % positions + 1 ))
    colour=white
    [ $((g % 2)) -eq 1 ] || colour=black
    set -- -fcp "$first_cmd" -fd "$out" -fn "$first_name" -scp "$second_cmd" -sd "${second_dir:-$d}"
    [ -z "$second_name" ] || set -- "$@" -sn "$second_name"
    [ "$colour" = white ] || set -- "$@" -firstPlaysBlack true
    if [ "$uci" = true ]; then
        set -- "$@" -secondIsUCI true -adapterCommand "$polyglot -noini -ec \"%fcp\" -ed \"%fd\""
    fi
    [ -z "$options" ] || set -- "$@" -secondOptions "$options"
    [ "$no_computer" = false ] || set -- "$@" -secondComputerString ''
    [ -z "$variant" ] || set -- "$@" -variant "$variant"
    # shellcheck disable=SC2086 # the time options are separate words
    set -- "$@" -mg 1 -lpf "$out/openings.epd" -lpi "$opening" $control \
        -autoCallFlag true -xponder -matchPause 100 -pgnExtendedInfo true \
        -adjudicateDrawMoves 150 -xanimate -xexit -soundProgram '' \
        -saveSettingsFile "$d/xboardrc" -saveSettingsOnExit false -sgf "$d/game.pgn" \
        -debug -nameOfDebugFile "$d/xboard.debug"
    try=1
    while :; do
        rm -f "$d/game.pgn" "$d/xboard.debug" "$d/pgid" "$d/rc"
        start=$(date +%s)
        # shellcheck disable=SC2016 # expanded by the inner shell
        (cd "$d" && HOME=$d && export HOME && exec setsid -w sh -c \
            'echo $$ >pgid; rc=0; "$@" || rc=$?; echo $rc >rc' sh \
            timeout --foreground -k 10 "$cap" xvfb-run -a -n "$display" "$xboard" "$@" \
            >"$d/xboard.log" 2>&1) &
        job=$!
        # The watchdog: xboard writes every engine line and move to its log.
        status=ok
        last=-1
        idle=0
        while [ ! -e "$d/rc" ]; do
            sleep 2
            size=$(stat -c %s "$d/xboard.debug" 2>/dev/null || echo 0)
            if [ "$size" != "$last" ]; then
                last=$size
                idle=0
            else
                idle=$((idle + 2))
            fi
            if [ "$idle" -ge "$stall" ]; then
                status=hung
                if [ -s "$d/pgid" ]; then
                    kill -TERM "-$(cat "$d/pgid")" 2>/dev/null || true
                    sleep 5
                    kill -KILL "-$(cat "$d/pgid")" 2>/dev/null || true
                fi
                break
            fi
        done
        wait "$job" || true
        end=$(date +%s)
        rc=$(cat "$d/rc" 2>/dev/null || echo 137)
        # Whatever of the game is left (an engine deaf to "quit") goes too.
        if [ -s "$d/pgid" ]; then kill -KILL "-$(cat "$d/pgid")" 2>/dev/null || true; fi
        rm -f "$d/pgid"
        [ "$rc" -ne 124 ] && [ "$rc" -ne 137 ] || [ "$status" = hung ] || status=timeout
        # Two displays taken at the same moment: try again a little later.
        if grep -q 'Xvfb failed to start' "$d/xboard.log" 2>/dev/null && [ "$try" -lt 5 ]; then
            try=$((try + 1))
            sleep "$try"
            display=$((display + 1))
            continue
        fi
        break
    done
    [ "$status" != ok ] || [ "$rc" -eq 0 ] || status="failed($rc)"
    printf '%s\t%s\t%s\t%s\t%s\n' "$g" "$opening" "$colour" "$status" $((end - start)) >"$d/result.tsv"
}

# The games in order into one PGN file and one table, and the report.
finish() {
    g=1
    : >"$out/games.pgn"
    : >"$out/results.tsv"
    while [ "$g" -le "$games" ]; do
        d=$out/games/$(printf '%04d' "$g")
        [ ! -s "$d/game.pgn" ] || { cat "$d/game.pgn"; echo; } >>"$out/games.pgn"
        [ ! -s "$d/result.tsv" ] || cat "$d/result.tsv" >>"$out/results.tsv"
        g=$((g + 1))
    done

    # The report. xboard notes {score/depth seconds} after each engine move
    # (without the seconds when they round to nothing) and its reason for the
    # result before the result.
    python3 - "$out" "$first_name" "$games" <<'REPORT'
import math, os, re, sys
out, vexol_name, planned = sys.argv[1], sys.argv[2], int(sys.argv[3])
openings = {}
for i, line in enumerate(open(os.path.join(out, 'openings.epd')), 1):
    fields = line.split()
    m = re.search(r'\bid\s+"([^"]*)"', line)
    openings[' '.join(fields[:3])] = (i, m.group(1) if m else ' '.join(fields[:4]))

rows = [l.rstrip('\n').split('\t') for l in open(os.path.join(out, 'results.tsv')) if l.strip()]
played, hung, failed = [], [], []
for g, opening, colour, status, secs in rows:
    pgn = os.path.join(out, 'games', '%04d' % int(g), 'game.pgn')
    text = open(pgn).read() if os.path.exists(pgn) else ''
    end = re.search(r'(?:\{([^}]*)\}\s*)?(1-0|0-1|1/2-1/2|\*)\s*$', text)
    if not text.strip() or not end or (end.group(2) == '*' and status in ('hung', 'timeout')):
        (hung if status in ('hung', 'timeout') else failed).append((int(g), status))
        continue
    if status in ('hung', 'timeout'):
        hung.append((int(g), status + ' after its result'))
    elif status != 'ok':
        failed.append((int(g), status + ' after its result'))
    played.append(dict(game=int(g), opening=int(opening), colour=colour, status=status,
                       secs=int(secs), text=text, reason=end.group(1) or '', result=end.group(2)))

opponent = '?'
wins = draws = losses = unfinished = 0
scores, ends, times, forfeits, fens, lengths = [], {}, [], 0, {}, []
colours = {'white': 0, 'black': 0}
misnamed = 0
for p in played:
    text, white_vexol = p['text'], p['colour'] == 'white'
    colours[p['colour']] += 1
    tag = lambda name: (re.search(r'\[%s "([^"]*)"\]' % name, text) or [None, ''])[1]
    if tag('White' if white_vexol else 'Black') != vexol_name:
        misnamed += 1
    opponent = tag('Black' if white_vexol else 'White') or opponent
    fen = tag('FEN')
    key = ' '.join(fen.split()[:3])
    fens.setdefault(key, set()).add(p['colour'])
    result, reason = p['result'], p['reason']
    if result == '*':
        unfinished += 1
        score = None
    elif result == '1/2-1/2':
        draws += 1
        score = 0.5
    else:
        vexol_won = (result == '1-0') == white_vexol
        score = 1.0 if vexol_won else 0.0
        if vexol_won: wins += 1
        else: losses += 1
    if score is not None:
        scores.append(score)
    lengths.append(p['secs'])
    r = reason.lower()
    if result == '*':
        kind = 'unfinished (*): ' + (reason or 'no reason given')
    elif 'on time' in r or 'flag' in r or 'time forfeit' in r:
        kind = 'time forfeit'
    elif 'checkmate' in r or 'mates' in r or 'mated' in r:
        kind = 'checkmate'
    elif 'resign' in r:
        kind = 'resignation'
    elif 'illegal' in r or 'invalid move' in r:
        kind = 'illegal move'
    elif any(w in r for w in ('exit', 'crash', 'chess program', 'disconnect', 'does not')):
        kind = 'engine crash or exit: ' + reason
    elif 'stalemate' in r:
        kind = 'stalemate'
    elif 'repetition' in r:
        kind = 'draw by repetition'
    elif '50' in r:
        kind = 'draw by the 50-move rule'
    elif 'insufficient' in r or 'bare king' in r or 'trivial' in r:
        kind = 'draw by insufficient material'
    elif 'long game' in r:
        kind = 'draw adjudicated (game too long)'
    elif 'adjudicat' in r:
        kind = 'adjudication: ' + reason
    else:
        kind = 'other: ' + (reason or 'no reason given')
    if score in (0.0, 1.0):
        kind += ', vexol won' if score == 1.0 else ', vexol lost'
        if kind.startswith('time forfeit') and score == 0.0:
            forfeits += 1
    ends[kind] = ends.get(kind, 0) + 1
    # vexol's time per move: the moves and comments in order, a comment after
    # a move belonging to it; the side to move first from the FEN.
    white_first = len(fen.split()) < 2 or fen.split()[1] == 'w'
    body = re.sub(r'^\[.*\]\s*$', '', text, flags=re.M)
    ply = 0
    for token in re.findall(r'\{[^}]*\}|\([^)]*\)|[^\s{}()]+', body):
        if token.startswith('{'):
            m = re.match(r'[-+]?[\d.#M]+/\d+(?:\s+([\d.:]+))?', token[1:-1])
            if m and ply and ((ply % 2 == 1) == white_first) == white_vexol:
                t = m.group(1) or '0'
                times.append(sum(float(x) * 60 ** i for i, x in enumerate(reversed(t.split(':')))))
        elif token.startswith('(') or re.fullmatch(r'\d+\.+|\$\d+|1-0|0-1|1/2-1/2|\*', token):
            continue
        else:
            ply += 1

n = len(scores)
print('games %d (of %d): vexol White %d, Black %d; against %s' % (len(played), planned, colours['white'], colours['black'], opponent))
if n:
    s = sum(scores) / n
    print('vexol: %d wins, %d draws, %d losses, score %.1f%%' % (wins, draws, losses, 100 * s))
    var = sum((x - s) ** 2 for x in scores) / n
    margin = 1.96 * math.sqrt(var / n)
    elo = lambda p: -400 * math.log10(1 / p - 1) if 0 < p < 1 else (math.inf if p >= 1 else -math.inf)
    lo, hi = elo(max(0.0, s - margin)), elo(min(1.0, s + margin))
    if not math.isfinite(elo(s)):
        print('Elo difference: none to be had, vexol %s every game' % ('won' if s == 1 else 'lost'))
    elif math.isfinite(lo) and math.isfinite(hi):
        print('Elo difference %+.0f +/- %.0f (95%%: %+.0f to %+.0f)' % (elo(s), (hi - lo) / 2, lo, hi))
    else:
        print('Elo difference %+.0f, 95%%: %+.0f to %+.0f (too few games or too one-sided for a bar)' % (elo(s), lo, hi))
if unfinished:
    print('unfinished games (*): %d' % unfinished)
print('openings: %d of %d used, %d with vexol on both sides%s' % (len(fens), len(openings),
      sum(len(c) == 2 for c in fens.values()),
      '' if all(k in openings for k in fens) else '; some games did not start from the file'))
print('how the games ended:')
for kind, count in sorted(ends.items(), key=lambda kv: (-kv[1], kv[0])):
    print('  %4d  %s' % (count, kind))
print('vexol time forfeits: %d' % forfeits)
if times:
    print('vexol moves %d, average %.2f s, longest %.2f s' % (len(times), sum(times) / len(times), max(times)))
if lengths:
    print('game time: average %.0f s, longest %d s' % (sum(lengths) / len(lengths), max(lengths)))
if misnamed:
    print('warning: %d games do not have vexol on the side it was given' % misnamed)
for g, why in hung:
    print('hung: game %d (%s)' % (g, why))
for g, why in failed:
    print('failed: game %d (%s), see games/%04d/xboard.log' % (g, why, g))
REPORT
    grep -h "extra move" "$out"/games/*/xboard.debug 2>/dev/null | sed 's/^[0-9]* *//; s/^/xboard: /' | sort | uniq -c || true
    echo "games and logs in $out (all games in $out/games.pgn)"
}

# Ends the games still running when the run is interrupted (each game has a
# session of its own, away from the terminal's signals).
stop() {
    trap - INT TERM
    # shellcheck disable=SC2086 # a list of process ids
    kill $workers 2>/dev/null || true
    for signal in TERM KILL; do
        for f in "$out"/games/*/pgid; do
            if [ -s "$f" ]; then kill -"$signal" "-$(cat "$f")" 2>/dev/null || true; fi
        done
        [ "$signal" = KILL ] || sleep 3
    done
    echo "interrupted: the games finished so far"
    finish
    exit 130
}
workers=
trap stop INT TERM

echo "$games games, $parallel at once: $first_name against ${second_name:-$second_cmd}, $control"
[ -z "$note" ] || echo "$note"
echo "games and logs in $out"
# Worker w plays games w+1, w+1+PARALLEL, ... on displays of its own.
base=$((100 + $$ % 90 * 64))
w=0
while [ $w -lt "$parallel" ]; do
    (
        g=$((w + 1))
        while [ "$g" -le "$games" ]; do
            play "$g" $((base + 4 * w))
            g=$((g + parallel))
        done
    ) &
    workers="$workers $!"
    w=$((w + 1))
done
wait

finish
