'use strict';
// Chess960 for the runner: the start positions by their standard numbers,
// and a board with the part of chess.js's interface that a game uses, on
// chessops, which knows Chess960 castling (chess.js does not). Castling is
// the king taking its own rook, as UCI writes it under UCI_Chess960.

// The knights' places among the five squares left after bishops and queen.
const KNIGHTS = ['NN---', 'N-N--', 'N--N-', 'N---N', '-NN--', '-N-N-', '-N--N', '--NN-', '--N-N', '---NN'];

// The back rank of start position n (0 .. 959), files a to h.
function backRank(n) {
  const rank = Array(8).fill(null);
  const empty = () => rank.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  rank[2 * (n % 4) + 1] = 'B';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B';
  n = Math.floor(n / 4);
  rank[empty()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const left = empty();
  [...KNIGHTS[n]].forEach((c, i) => {
    if (c === 'N') rank[left[i]] = 'N';
  });
  empty().forEach((sq, i) => (rank[sq] = 'RKR'[i]));
  return rank.join('');
}

// The FEN of a start: White's back rank numbered white, Black's black (a
// Double Fischer Random start when they differ), Shredder-FEN's rights.
function startFen(white, black = white) {
  const w = backRank(white);
  const b = backRank(black);
  const files = (rank, base) =>
    [...rank]
      .map((p, i) => (p === 'R' ? String.fromCharCode(base + i) : ''))
      .reverse()
      .join('');
  return `${b.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${w} w ${files(w, 65)}${files(b, 97)} - 0 1`;
}

// The 960 starts as openings, in the order of their numbers.
function startOpenings() {
  return Array.from({ length: 960 }, (_, n) => ({ fen: startFen(n), moves: [], name: `Chess960 ${n}` }));
}

let lib = null;

// Loads chessops (an ES module) once; resolves to the Board class.
async function load() {
  if (!lib) {
    const [core, chess, fen, san] = await Promise.all([
      import('chessops'),
      import('chessops/chess'),
      import('chessops/fen'),
      import('chessops/san'),
    ]);
    lib = { core, chess, fen, san };
  }
  return Board;
}

// A Chess960 board: new Board(fen) throws on a FEN that is no legal position.
class Board {
  constructor(fen) {
    const setup = lib.fen.parseFen(fen).unwrap();
    this.pos = lib.chess.Chess.fromSetup(setup).unwrap();
    this.history = [];
    this.keys = [this.key()];
  }

  // The placement, side, rights and en-passant square: what a repetition compares.
  key() {
    return lib.fen.makeFen(this.pos.toSetup()).split(' ').slice(0, 4).join(' ');
  }

  turn() {
    return this.pos.turn === 'white' ? 'w' : 'b';
  }

  moveNumber() {
    return this.pos.fullmoves;
  }

  fen() {
    return lib.fen.makeFen(this.pos.toSetup());
  }

  // Plays { from, to, promotion } (a castling as the king onto its rook);
  // returns { from, to, promotion, san }, or throws when it is not legal.
  move({ from, to, promotion }) {
    const move = lib.core.parseUci(from + to + (promotion || ''));
    // chessops also takes the king's two steps of the standard game as a
    // castling; under UCI_Chess960 only the king taking its rook is one.
    const piece = move && this.pos.board.get(move.from);
    const target = move && this.pos.board.get(move.to);
    const ontoRook = target && piece && target.role === 'rook' && target.color === piece.color;
    const stride = move && Math.abs((move.from & 7) - (move.to & 7)) > 1;
    const strayCastling = piece && piece.role === 'king' && stride && !ontoRook;
    if (!move || strayCastling || !this.pos.isLegal(move)) throw new Error(`illegal move ${from}${to}${promotion || ''}`);
    const san = lib.san.makeSan(this.pos, move);
    this.history.push(this.pos.clone());
    this.pos.play(move);
    this.keys.push(this.key());
    return { from, to, promotion: move.promotion ? promotion : undefined, san };
  }

  undo() {
    this.pos = this.history.pop();
    this.keys.pop();
  }

  isCheckmate() {
    return this.pos.isCheckmate();
  }

  isStalemate() {
    return this.pos.isStalemate();
  }

  isInsufficientMaterial() {
    return this.pos.isInsufficientMaterial();
  }

  isThreefoldRepetition() {
    const now = this.keys[this.keys.length - 1];
    return this.keys.filter((k) => k === now).length >= 3;
  }

  isDrawByFiftyMoves() {
    return this.pos.halfmoves >= 100;
  }

  isGameOver() {
    return this.pos.isEnd() || this.isThreefoldRepetition() || this.isDrawByFiftyMoves();
  }
}

module.exports = { backRank, startFen, startOpenings, load };
