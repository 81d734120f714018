'use strict';
// Game ends on crafted games: by the rules (chess.js on the runner's board)
// and by adjudication on the engines' scores.
const test = require('node:test');
const assert = require('node:assert');
const { Chess } = require('chess.js');
const { byRules, Adjudicator } = require('../lib/adjudicate');
const { playUci } = require('../lib/game');

// Plays the UCI moves from the FEN and returns the end after each of them.
function replay(fen, moves) {
  const board = new Chess(fen);
  return moves.map((m) => {
    assert.ok(playUci(board, m), `${m} is legal`);
    return byRules(board);
  });
}

test('game ends by the rules', () => {
  const start = new Chess().fen();
  const cases = [
    ['mate', start, 'f2f3 e7e5 g2g4 d8h4', '0-1', 'Black mates'],
    ['repetition', start, 'g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8', '1/2-1/2', 'Draw by 3-fold repetition'],
    ['fifty moves', '8/8/8/4k3/8/8/3R4/4K3 w - - 98 80', 'd2d3 e5e4', '1/2-1/2', 'Draw by fifty moves rule'],
    ['mate on the hundredth half-move', '7k/8/6K1/8/8/8/8/R7 w - - 99 90', 'a1a8', '1-0', 'White mates'],
    ['insufficient material', '8/8/8/8/8/2k5/3P4/6KB b - - 0 1', 'c3d2', '1/2-1/2', 'Draw by insufficient mating material'],
    ['stalemate', '7k/8/6K1/8/8/8/8/5Q2 w - - 0 1', 'f1f7', '1/2-1/2', 'Draw by stalemate'],
  ];
  for (const [what, fen, moves, result, reason] of cases) {
    const ends = replay(fen, moves.split(' '));
    assert.deepStrictEqual(ends.at(-1), { result, reason }, what);
    assert.ok(
      ends.slice(0, -1).every((e) => e === null),
      `${what}: no end before the last move`,
    );
  }
});

test('illegal and malformed moves are refused', () => {
  const board = new Chess();
  for (const m of ['e2e5', 'e7e5', 'e1g1', 'e2e4q', 'E2E4', '0000', '', 'e2e4 ']) {
    assert.strictEqual(playUci(board, m), null, m);
  }
  const promotion = new Chess('8/4P3/8/8/8/8/k7/4K3 w - - 0 1');
  assert.strictEqual(playUci(promotion, 'e7e8'), null, 'a promotion names its piece');
  assert.strictEqual(playUci(promotion, 'e7e8n').san, 'e8=N');
});

// Feeds the scores (each side's own view, in plies from White's move 1;
// null for a move without a score) and returns [ply index, end] of the
// first adjudication, or null.
function feed(options, scores, firstMove = 1) {
  const adjudicator = new Adjudicator(options);
  for (let i = 0; i < scores.length; i++) {
    const side = i % 2 === 0 ? 'w' : 'b';
    const v = scores[i];
    const end = adjudicator.update(side, firstMove + (i >> 1), v === null ? null : typeof v === 'string' ? { mate: Number(v) } : { cp: v });
    if (end) return [i, end.result];
  }
  return null;
}

test('adjudication of wins by score', () => {
  const twosided = { resign: { movecount: 3, score: 600, twosided: true } };
  const onesided = { resign: { movecount: 3, score: 600 } };
  // White's own score, Black's own score, ply by ply.
  const whiteWinning = [700, -650, 800, -700, 900, -900];
  assert.deepStrictEqual(feed(twosided, whiteWinning), [5, '1-0']);
  // Black alone sees itself lost while White does not agree: only one-sided adjudicates.
  const blackPessimist = [100, -650, 100, -700, 100, -900];
  assert.strictEqual(feed(twosided, blackPessimist), null);
  assert.deepStrictEqual(feed(onesided, blackPessimist), [5, '1-0']);
  // A mate score counts as beyond any threshold; a move within it breaks the run.
  assert.deepStrictEqual(feed(onesided, ['-5', 0, '-4', 0, '-3']), [4, '0-1']);
  assert.strictEqual(feed(onesided, [-700, 0, -500, 0, -700, 0, -700]), null);
  // A move without a score breaks the run; movenumber holds adjudication back.
  assert.strictEqual(feed(onesided, [-700, 0, null, 0, -700, 0, -700]), null);
  assert.strictEqual(feed({ resign: { ...onesided.resign, movenumber: 10 } }, whiteWinning, 5), null);
  assert.deepStrictEqual(feed({ resign: { ...onesided.resign, movenumber: 10 } }, whiteWinning, 10), [5, '1-0']);
});

test('adjudication of draws by score and by length', () => {
  const draw = { draw: { movenumber: 20, movecount: 2, score: 10 } };
  // Four plies within +-10 from move 20 on.
  assert.deepStrictEqual(feed(draw, [5, -5, 0, 10], 20), [3, '1/2-1/2']);
  assert.strictEqual(feed(draw, [5, -5, 0, 10], 10), null, 'before the move number');
  assert.strictEqual(feed(draw, [5, -5, 11, 10, 0, 0], 20), null, 'one score outside breaks the run');
  assert.deepStrictEqual(feed(draw, [5, -5, 11, 10, 0, 0, 0], 20), [6, '1/2-1/2']);
  assert.strictEqual(feed(draw, [5, null, 0, 0, 0], 20), null, 'a move without a score breaks the run');
  // maxmoves: drawn once Black has played its move number maxmoves.
  assert.deepStrictEqual(feed({ maxmoves: 3 }, [900, -900, 900, -900, 900, -900]), [5, '1/2-1/2']);
});
