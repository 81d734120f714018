'use strict';
// Chess960 in the runner: the start positions by number, the board that
// judges castling as the king taking its rook, and a Chess960 game of vexol
// against itself from a start where it may castle at once.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const chess960 = require('../lib/chess960');
const { playGame, Seat } = require('../lib/game');
const tc = require('../lib/tc');

const VEXOL = process.env.VEXOL_BINARY || path.join(__dirname, '../../../build/vexol');

test('start positions by number', () => {
  for (const [n, rank] of [[518, 'RNBQKBNR'], [0, 'BBQNNRKR'], [959, 'RKRNNQBB'], [3, 'BQNNRKRB']])
    assert.strictEqual(chess960.backRank(n), rank, `number ${n}`);
  const ranks = new Set(chess960.startOpenings().map((o) => o.fen.split('/')[7].split(' ')[0]));
  assert.strictEqual(ranks.size, 960, 'every number its own rank');
  for (const rank of ranks) {
    const at = (p) => [...rank].map((c, i) => (c === p ? i : -1)).filter((i) => i >= 0);
    const [b1, b2] = at('B');
    const [r1, r2] = at('R');
    assert.ok((b1 + b2) % 2 === 1, `${rank}: bishops on both colours`);
    assert.ok(r1 < at('K')[0] && at('K')[0] < r2, `${rank}: the king between its rooks`);
  }
  assert.strictEqual(chess960.startFen(0, 959), 'rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFca - 0 1');
});

test('the board takes castling as the king taking its rook, and only so', async () => {
  const Board = await chess960.load();
  const cases = [
    // [FEN, move, SAN or null when the move is illegal]
    ['4k3/8/8/8/8/8/8/5KR1 w G - 0 1', 'f1g1', 'O-O'],
    ['4k3/8/8/8/8/8/8/RK6 w A - 0 1', 'b1a1', 'O-O-O'],
    ['4k3/8/8/8/8/8/8/4K2R w K - 0 1', 'e1h1', 'O-O'],
    ['4k3/8/8/8/8/8/8/4K2R w K - 0 1', 'e1g1', null],
    ['4k3/8/8/8/8/8/8/rR3K2 w B - 0 1', 'f1b1', null],
    ['4k3/8/8/8/8/8/8/1K5R w H - 0 1', 'b1h1', 'O-O'],
    ['4k3/8/8/8/7b/8/8/1K5R w H - 0 1', 'b1h1', null],
  ];
  for (const [fen, move, san] of cases) {
    const board = new Board(fen);
    const play = () => board.move({ from: move.slice(0, 2), to: move.slice(2, 4) });
    if (san === null) assert.throws(play, /illegal/, `${move} in ${fen}`);
    else assert.strictEqual(play().san, san, `${move} in ${fen}`);
  }
});

test('vexol plays a Chess960 game against itself', { skip: !fs.existsSync(VEXOL) && `no vexol at ${VEXOL}` }, async () => {
  const config = (name) => ({
    name,
    cmd: VEXOL,
    args: ['uci'],
    options: [['UCI_Chess960', 'true'], ['OwnBook', 'false'], ['Hash', '8']],
    tc: tc.parse('N=2000'),
    margin: 100,
  });
  const seats = [new Seat(config('white')), new Seat(config('black'))];
  // Start 3 (BQNNRKRB): O-O exchanges king and rook at once; the game opens with it.
  const opening = { fen: chess960.startFen(3), moves: ['f1g1'] };
  let g;
  try {
    g = await playGame({
      white: seats[0],
      black: seats[1],
      opening,
      settings: { timeoutMs: 5000, moveTimeoutMs: 30000, variant: 'fischerandom', adjudication: { maxmoves: 40 } },
    });
  } finally {
    await Promise.all(seats.map((s) => s.close()));
  }
  assert.ok(!g.forfeit, g.reason);
  assert.strictEqual(g.plies[0].san, 'O-O');
  assert.ok(g.plies.length > 10);
});
