#!/usr/bin/env python3
"""Rebuilds tests/data/perft.epd from tests/data/perft-positions.txt.

Every position is checked for legality first (one king each, no pawn on a
back rank, the side not to move not in check, at most two checkers, castling
rights with king and rook at home, an en-passant square behind a pawn that
can just have jumped), then counted by an independent perft program: Debian's
stockfish, driven over its standard streams ("position fen ..." then
"go perft N", whose "Nodes searched:" line is the count). vexol's own counts
are never used here; --verify runs vexol-perft afterwards and compares.

With --chess960 it rebuilds tests/data/perft960.epd from
tests/data/perft960-positions.txt instead: castling rights follow the
Chess960 rules (X-FEN's KQkq for the outermost rook or Shredder-FEN's file
letters, the king on its back rank between the rook and the rest), the
counter counts in its Chess960 mode (UCI_Chess960) and vexol-perft with
--chess960.

usage: make-perft-suite.py [--chess960] [--counter PROGRAM] [--jobs N] [--verify VEXOL_PERFT]
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data")
SUITES = {False: ("perft-positions.txt", "perft.epd"), True: ("perft960-positions.txt", "perft960.epd")}

# Depths 1 to 5 always; depth 6 too while depth 5 stays under this many leaves.
DEPTH6_BELOW = 40_000_000

KNIGHT_JUMPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK_LINES = [(1, 0), (0, 1), (-1, 0), (0, -1)]
BISHOP_LINES = [(1, 1), (-1, 1), (-1, -1), (1, -1)]


class Illegal(Exception):
    pass


def read_groups(path):
    """The groups of the positions file: (name, description, mirrored, [FEN])."""
    groups = []
    with open(path) as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("=="):
                head, _, description = line[2:].partition(":")
                words = head.split()
                if not words or not words[0].isalnum() or words[1:] not in ([], ["mirrored"]):
                    sys.exit(f"{path}:{number}: a group line is '== Name [mirrored]: description'")
                if any(words[0] == g[0] for g in groups):
                    sys.exit(f"{path}:{number}: a second group {words[0]}")
                groups.append((words[0], description.strip(), words[1:] == ["mirrored"], []))
            elif not groups:
                sys.exit(f"{path}:{number}: a position before the first group line")
            else:
                groups[-1][3].append(" ".join(line.split()))
    return groups


def parse(fen, chess960=False):
    """board {(file, rank): letter}, side, castling, en-passant field, clocks."""
    fields = fen.split()
    if len(fields) != 6:
        raise Illegal("not six fields")
    placement, side, castling, passant, halfmove, fullmove = fields
    rows = placement.split("/")
    if len(rows) != 8:
        raise Illegal("not eight ranks")
    board = {}
    for i, row in enumerate(rows):
        rank, file = 7 - i, 0
        for ch in row:
            if ch.isdigit():
                file += int(ch)
            elif ch in "PNBRQKpnbrqk":
                if file > 7:
                    raise Illegal(f"rank {rank + 1} too long")
                board[(file, rank)] = ch
                file += 1
            else:
                raise Illegal(f"unknown letter {ch}")
        if file != 8:
            raise Illegal(f"rank {rank + 1} not eight squares")
    if side not in ("w", "b"):
        raise Illegal("side neither w nor b")
    letters = "KQkqABCDEFGHabcdefgh" if chess960 else "KQkq"
    if castling != "-" and (not castling or any(c not in letters for c in castling)):
        raise Illegal("bad castling field")
    if not halfmove.isdigit() or not fullmove.isdigit() or int(fullmove) < 1:
        raise Illegal("bad clocks")
    return board, side, castling, passant


def white(letter):
    return letter.isupper()


def attacked(board, sq, by_white):
    """Is sq attacked by a piece of the colour by_white names?"""
    f, r = sq

    def piece(df, dr):
        return board.get((f + df, r + dr))

    def ours(letter, kind):
        return letter is not None and white(letter) == by_white and letter.upper() == kind

    pawn_rank = -1 if by_white else 1  # an attacking pawn stands one rank behind
    if ours(piece(-1, pawn_rank), "P") or ours(piece(1, pawn_rank), "P"):
        return True
    if any(ours(piece(df, dr), "N") for df, dr in KNIGHT_JUMPS):
        return True
    if any(ours(piece(df, dr), "K") for df, dr in KING_STEPS):
        return True
    for lines, kinds in ((ROOK_LINES, "RQ"), (BISHOP_LINES, "BQ")):
        for df, dr in lines:
            x, y = f + df, r + dr
            while 0 <= x < 8 and 0 <= y < 8:
                p = board.get((x, y))
                if p is not None:
                    if white(p) == by_white and p.upper() in kinds:
                        return True
                    break
                x, y = x + df, y + dr
    return False


def attacks(board, sq, target):
    """Does the piece on sq attack target?"""
    p = board[sq]
    kind = p.upper()
    df, dr = target[0] - sq[0], target[1] - sq[1]
    if kind == "P":
        return abs(df) == 1 and dr == (1 if white(p) else -1)
    if kind == "N":
        return (abs(df), abs(dr)) in ((1, 2), (2, 1))
    if kind == "K":
        return max(abs(df), abs(dr)) == 1
    straight, diagonal = (df == 0) != (dr == 0), df != 0 and abs(df) == abs(dr)
    if not (straight and kind in "RQ" or diagonal and kind in "BQ"):
        return False
    step = ((df > 0) - (df < 0), (dr > 0) - (dr < 0))
    x, y = sq[0] + step[0], sq[1] + step[1]
    while (x, y) != target:
        if (x, y) in board:
            return False
        x, y = x + step[0], y + step[1]
    return True


def checkers(board, king_sq, by_white):
    """The number of pieces of colour by_white that attack king_sq."""
    return sum(white(p) == by_white and attacks(board, sq, king_sq) for sq, p in board.items())


def chess960_rook(board, right):
    """The square of the rook a Chess960 castling letter names, or None."""
    colour, rank = ("K", 0) if right.isupper() else ("k", 7)
    rook = "R" if right.isupper() else "r"
    kings = [f for f in range(8) if board.get((f, rank)) == colour]
    if len(kings) != 1:
        return None
    king, letter = kings[0], right.lower()
    if letter in "kq":
        files = range(7, king, -1) if letter == "k" else range(0, king)
        files = [f for f in files if board.get((f, rank)) == rook]
        return (files[0], rank) if files else None
    f = ord(letter) - ord("a")
    return (f, rank) if f != king and board.get((f, rank)) == rook else None


def check_legal(fen, chess960=False):
    """Raises Illegal unless fen is a position of a real game."""
    board, side, castling, passant = parse(fen, chess960)
    kings = {c: [sq for sq, p in board.items() if p == c] for c in "Kk"}
    if len(kings["K"]) != 1 or len(kings["k"]) != 1:
        raise Illegal("not one king of each colour")
    for (f, r), p in board.items():
        if p in "Pp" and r in (0, 7):
            raise Illegal("a pawn on a back rank")
    for colour in (True, False):
        pieces = [p for p in board.values() if white(p) == colour]
        pawns = sum(p.upper() == "P" for p in pieces)
        # Pieces beyond the initial set came from promotions, one pawn each.
        extra = sum(max(0, sum(p.upper() == kind for p in pieces) - n)
                    for kind, n in (("Q", 1), ("R", 2), ("B", 2), ("N", 2)))
        if len(pieces) > 16 or pawns > 8 or pawns + extra > 8:
            raise Illegal("more pieces than promotions allow")
    mover_white = side == "w"
    own_king = kings["K" if mover_white else "k"][0]
    other_king = kings["k" if mover_white else "K"][0]
    # Two ways to ask for attacks, from the target and from each piece, that must agree.
    for king_sq, by_white in ((other_king, mover_white), (own_king, not mover_white)):
        if attacked(board, king_sq, by_white) != (checkers(board, king_sq, by_white) > 0):
            raise Illegal("the attack tests of this script disagree")
    if attacked(board, other_king, mover_white):
        raise Illegal("the side not to move is in check")
    if checkers(board, own_king, not mover_white) > 2:
        raise Illegal("more than two checkers")
    homes = {"K": ((4, 0), (7, 0), "K", "R"), "Q": ((4, 0), (0, 0), "K", "R"),
             "k": ((4, 7), (7, 7), "k", "r"), "q": ((4, 7), (0, 7), "k", "r")}
    sides = set()
    for right in castling.replace("-", ""):
        if chess960:
            rook_sq = chess960_rook(board, right)
            if rook_sq is None:
                raise Illegal(f"castling right {right} without its king and rook on the back rank")
            king_file = [f for f in range(8) if board.get((f, rook_sq[1])) == ("K" if right.isupper() else "k")][0]
            side_key = (right.isupper(), rook_sq[0] > king_file)
            if side_key in sides:
                raise Illegal(f"two castling rights on one side of a king ({right})")
            sides.add(side_key)
            continue
        king_sq, rook_sq, king, rook = homes[right]
        if board.get(king_sq) != king or board.get(rook_sq) != rook:
            raise Illegal(f"castling right {right} without king and rook at home")
    if passant != "-":
        if len(passant) != 2 or passant[0] not in "abcdefgh" or passant[1] not in "36":
            raise Illegal("bad en-passant field")
        f, r = ord(passant[0]) - ord("a"), int(passant[1]) - 1
        jumper_white = r == 2
        if jumper_white == mover_white:
            raise Illegal("en-passant square of the side to move")
        step = 1 if jumper_white else -1
        if board.get((f, r + step)) != ("P" if jumper_white else "p"):
            raise Illegal("no pawn in front of the en-passant square")
        if (f, r) in board or (f, r - step) in board:
            raise Illegal("the squares the pawn passed are not empty")


def mirror(fen):
    """The same position with the colours exchanged: ranks flipped, letters swapped."""
    placement, side, castling, passant, halfmove, fullmove = fen.split()
    flipped = "/".join(reversed(placement.split("/"))).swapcase()
    rights = "".join(sorted(castling.swapcase(), key=lambda c: (c.islower(), c not in "KQkq", "KQkq".find(c.upper()) if c in "KQkq" else 0))) if castling != "-" else "-"
    square = passant if passant == "-" else passant[0] + ("6" if passant[1] == "3" else "3")
    return " ".join([flipped, "b" if side == "w" else "w", rights, square, halfmove, fullmove])


class Counter:
    """One process of the counting program, asked for one count at a time."""

    def __init__(self, program, chess960=False):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.ask("uci", "uciok")
        if chess960:
            self.proc.stdin.write("setoption name UCI_Chess960 value true\n")

    def ask(self, command, until):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the counter ended")
            lines.append(line.strip())
            if lines[-1].startswith(until):
                return lines

    def perft(self, fen, depth):
        self.proc.stdin.write(f"position fen {fen}\n")
        last = self.ask(f"go perft {depth}", "Nodes searched:")[-1]
        return int(last.split(":")[1])

    def close(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.flush()
        self.proc.wait()


def counts_of(program, fen, chess960=False):
    counter = Counter(program, chess960)
    try:
        counts = [counter.perft(fen, d) for d in range(1, 6)]
        if counts[4] < DEPTH6_BELOW:
            counts.append(counter.perft(fen, 6))
        return counts
    finally:
        counter.close()


def verify(perft, fen, counts, chess960=False):
    """vexol-perft's counts at every listed depth against the suite's; a list of differences."""
    mode = ["--chess960"] if chess960 else []
    out = subprocess.run([perft, *mode, str(len(counts)), fen], capture_output=True, text=True, check=False).stdout
    got = {}
    for line in out.splitlines():
        words = line.split()
        if len(words) == 3 and words[0] == "perft":
            got[int(words[1])] = int(words[2])
    return [f"depth {d}: vexol {got.get(d)}, expected {n}" for d, n in enumerate(counts, 1) if got.get(d) != n]


def main():
    ap = argparse.ArgumentParser(description="Rebuild the perft suite's counts with an independent counter.")
    ap.add_argument("--counter", default="/usr/games/stockfish", help="the counting program")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--verify", metavar="VEXOL_PERFT", help="afterwards, compare vexol-perft's counts")
    ap.add_argument("--chess960", action="store_true", help="the Chess960 suite")
    args = ap.parse_args()
    positions, suite = (os.path.join(DATA, name) for name in SUITES[args.chess960])

    groups = read_groups(positions)
    entries, seen, bad = [], set(), False
    for name, description, mirrored, fens in groups:
        listed = []
        for fen in fens:
            listed.append(fen)
            if mirrored:
                listed.append(mirror(fen))
        members = []
        for fen in listed:
            try:
                check_legal(fen, args.chess960)
            except Illegal as e:
                print(f"illegal ({e}): {fen}", file=sys.stderr)
                bad = True
                continue
            placement_side = " ".join(fen.split()[:4])
            if placement_side not in seen:
                seen.add(placement_side)
                members.append(fen)
        entries.append((name, description, members))
    if bad:
        sys.exit(1)

    fens = [fen for _, _, members in entries for fen in members]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        counted = dict(zip(fens, pool.map(lambda fen: counts_of(args.counter, fen, args.chess960), fens)))

    with open(suite, "w") as out:
        out.write("# Perft counts: FEN, then ;D<depth> <leaves> for each depth. Written by\n")
        out.write(f"# tools/make-perft-suite.py{' --chess960' if args.chess960 else ''} from tests/data/{os.path.basename(positions)}; the counts\n")
        out.write("# come from an independent perft program, never from vexol.\n")
        for name, description, members in entries:
            out.write(f"# group {name}: {description}\n")
            for fen in members:
                depths = " ".join(f";D{d} {n}" for d, n in enumerate(counted[fen], 1))
                out.write(f"{fen} {depths}\n")
    print(f"{len(fens)} positions written to {os.path.relpath(suite, ROOT)}")

    if args.verify:
        failed = False
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for fen, faults in zip(fens, pool.map(lambda fen: verify(args.verify, fen, counted[fen], args.chess960), fens)):
                for fault in faults:
                    print(f"{fault}: {fen}")
                    failed = True
        print("vexol-perft disagrees" if failed else "vexol-perft agrees at every depth")
        sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
