'use strict';
// vexol driven by a UCI client library from npm, as a front-end written on it
// would: the options it announces and takes, a search to a depth, a ponder
// search that ponderhit turns into a timed one, and the classic search
// chosen by its option; every bestmove and ponder move legal where it is played.
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { Chess } = require('chess.js');
const { Engine } = require('node-uci');

const VEXOL = process.env.VEXOL_BINARY || path.join(__dirname, '../../../build/vexol');

// Whether the move (coordinate text) is legal after the moves from the start.
function legal(moves, move) {
  const chess = new Chess();
  for (const m of moves) chess.move(m);
  return chess.moves({ verbose: true }).some((m) => m.lan === move);
}

// The iterations' info lines (not the info string ones).
function iterations(result) {
  return result.info.filter((i) => typeof i.depth === 'number');
}

// Waits ms milliseconds.
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('a UCI client library sets the options and plays legal moves, pondering too', { timeout: 120000 }, async () => {
  const engine = new Engine(VEXOL);
  // vexol speaks UCI once "uci" is its first line: the library's init sends it.
  await engine.init();
  try {
    assert.match(engine.id.name, /^Vexol /);
    // Threads run up to the machine's processors (the C++ tests check the number).
    const threads = engine.options.get('Threads');
    assert.deepStrictEqual({ ...threads, max: 0 }, { type: 'spin', default: 1, min: 1, max: 0 });
    assert.ok(threads.max >= 1);
    assert.deepStrictEqual(engine.options.get('Ponder'), { type: 'check', default: false });
    assert.deepStrictEqual(engine.options.get('Search'), { type: 'combo', default: 'strong', options: ['classic', 'strong'] });
    assert.deepStrictEqual(engine.options.get('Hash'), { type: 'spin', default: 128, min: 1, max: 2048 });

    await engine.setoption('Hash', '16');
    await engine.setoption('Threads', threads.max);
    await engine.setoption('Ponder', 'true');
    await engine.setoption('OwnBook', 'false');
    await engine.ucinewgame();
    await engine.isready();

    // A search to a depth: its last iteration is that depth, and the reply
    // it expects comes with the bestmove.
    const opening = ['e2e4', 'e7e5', 'g1f3'];
    await engine.position('startpos', opening);
    const fixed = await engine.go({ depth: 6 });
    assert.ok(legal(opening, fixed.bestmove), `illegal bestmove ${fixed.bestmove}`);
    assert.strictEqual(iterations(fixed).at(-1).depth, 6);
    // The reply it expects, when its line or its table knows one (a line
    // may end at its first move when many threads share a small table).
    let expected = fixed.ponder;
    if (expected) {
      assert.ok(legal([...opening, fixed.bestmove], expected), `illegal ponder move ${expected}`);
    } else {
      const board = new Chess();
      for (const m of [...opening, fixed.bestmove]) board.move(m);
      expected = board.moves({ verbose: true })[0].lan;
    }

    // Ponder on the expected reply, then ponderhit: the one search goes on
    // and ends by itself on its clock.
    const pondered = [...opening, fixed.bestmove, expected];
    await engine.position('startpos', pondered);
    const reply = engine.go({ ponder: true, wtime: 5000, btime: 5000 });
    await pause(300);
    engine.write('ponderhit');
    const ponder = await reply;
    assert.ok(legal(pondered, ponder.bestmove), `illegal bestmove after ponderhit ${ponder.bestmove}`);
    const depths = iterations(ponder).map((i) => i.depth);
    assert.strictEqual(depths.filter((d) => d === 1).length, 1, `the search began again: ${depths}`);
    assert.deepStrictEqual(depths, [...depths].sort((a, b) => a - b));

    // The classic search, chosen by its option, plays a legal move too.
    await engine.setoption('Search', 'classic');
    await engine.position('startpos', pondered);
    const classic = await engine.go({ depth: 4 });
    assert.ok(legal(pondered, classic.bestmove), `illegal classic bestmove ${classic.bestmove}`);
    assert.strictEqual(iterations(classic).at(-1).depth, 4);
  } finally {
    await engine.quit();
  }
});
