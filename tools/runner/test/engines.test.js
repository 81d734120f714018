'use strict';
// Games against engine processes: a fake engine that crashes, hangs, plays an
// illegal move or never starts; adjudication in a played game; a short
// match with its pairs and PGN; and one real game of vexol against itself.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { playGame, Seat } = require('../lib/game');
const match = require('../lib/match');
const tc = require('../lib/tc');
const { START } = require('../lib/openings');

const FAKE = path.join(__dirname, '../fixtures/fake-engine.js');
const VEXOL = process.env.VEXOL_BINARY || path.join(__dirname, '../../../build/vexol');

// An engine config for the fake engine with its arguments.
function fake(name, args = [], control = '10+0.1', margin = 100) {
  return { name, cmd: process.execPath, args: [FAKE, ...args], options: [], tc: tc.parse(control), margin };
}

const settings = { timeoutMs: 5000, moveTimeoutMs: 1500, adjudication: { maxmoves: 30 } };

// Plays one game between the two configs from the start and closes the engines.
async function game(white, black, extra = {}) {
  const seats = [new Seat(white), new Seat(black)];
  try {
    return await playGame({ white: seats[0], black: seats[1], opening: { fen: START, moves: [] }, settings: { ...settings, ...extra } });
  } finally {
    await Promise.all(seats.map((s) => s.close()));
  }
}

test('an engine that fails loses the game, with its last lines kept', async (t) => {
  const cases = [
    // [what, white, black, result, reason, termination, kind, a line its tail holds]
    ['crash', fake('w', ['--crash-at', '3']), fake('b'), '0-1', /^White disconnects: the engine killed by signal SIGSEGV$/, 'abandoned', 'crash', '! fake: segmentation fault ahead'],
    ['hang under a clock', fake('w'), fake('b', ['--hang-at', '2'], '0.6+0'), '1-0', /^Black loses on time$/, 'time forfeit', 'time', '> go wtime'],
    ['hang at fixed nodes', fake('w'), fake('b', ['--hang-at', '1'], 'N=100'), '1-0', /^Black does not move \(no bestmove within 1500 ms\)$/, 'time forfeit', 'hang', '> go nodes 100'],
    ['illegal move', fake('w', ['--illegal-at', '1']), fake('b'), '0-1', /^White makes an illegal move: e2e5$/, 'rules infraction', 'illegal', '< bestmove e2e5'],
    ['slow move', fake('w', ['--slow', '400'], '0.3+0', 50), fake('b'), '0-1', /^White loses on time$/, 'time forfeit', 'time', '> go wtime 300 '],
    ['no handshake', fake('w'), fake('b', ['--no-uciok']), '1-0', /^Black fails to start: no uciok within 1000 ms$/, 'abandoned', 'start', '< id name fake'],
    ['no program', fake('w'), { ...fake('b'), cmd: '/nonexistent/engine' }, '1-0', /^Black fails to start: could not be run \(spawn \/nonexistent\/engine ENOENT\) before uciok$/, 'abandoned', 'start', '> uci'],
  ];
  await Promise.all(
    cases.map(([what, white, black, result, reason, termination, kind, line]) =>
      t.test(what, async () => {
        const g = await game(white, black, { timeoutMs: 1000 });
        assert.strictEqual(g.result, result);
        assert.match(g.reason, reason);
        assert.strictEqual(g.termination, termination);
        assert.strictEqual(g.forfeit.kind, kind);
        assert.strictEqual(g.forfeit.name, g.forfeit.side === 'w' ? 'w' : 'b');
        assert.ok(
          g.forfeit.tail.some((l) => l.startsWith(line)),
          `the last lines hold '${line}':\n${g.forfeit.tail.join('\n')}`,
        );
        assert.match(g.notes[0], /last lines: /);
      }),
    ),
  );
});

test('a played game ends by adjudication on the engines scores', async () => {
  const resign = { resign: { movecount: 3, score: 600, twosided: true } };
  const won = await game(fake('w', ['--score', '700']), fake('b', ['--score', '-700']), { adjudication: resign });
  assert.deepStrictEqual([won.result, won.reason, won.termination, won.plies.length], ['1-0', 'White wins by adjudication', 'adjudication', 6]);
  // Only one side sees a lost game: two-sided adjudication waits, the move limit ends it.
  const disagree = await game(fake('w', ['--score', '0']), fake('b', ['--score', '-700']), { adjudication: { ...resign, maxmoves: 10 } });
  assert.deepStrictEqual([disagree.result, disagree.reason, disagree.plies.length], ['1/2-1/2', 'Draw by adjudication: 10 moves', 20]);
  const drawn = await game(fake('w'), fake('b'), { adjudication: { draw: { movenumber: 5, movecount: 2, score: 5 } } });
  assert.deepStrictEqual([drawn.result, drawn.reason, drawn.plies.length], ['1/2-1/2', 'Draw by adjudication', 9]);
});

test('a short match: pairs with swapped colours, the tally, the PGN', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'runner-test-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const pgnFile = path.join(dir, 'games.pgn');
  const lines = [];
  // The first engine crashes at its 5th move in every game: it loses them all.
  const summary = await match.run({
    engines: [fake('crashy', ['--crash-at', '5']), fake('steady')],
    openings: [
      { fen: START, moves: ['e2e4', 'e7e5'] },
      { fen: 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2', moves: [] },
    ],
    games: 4,
    concurrency: 2,
    order: 'sequential',
    sprt: { elo0: 0, elo1: 5, alpha: 0.05, beta: 0.05 },
    ...settings,
    pgnFile,
    log: (l) => lines.push(l),
    status: () => {},
  });
  assert.strictEqual(summary.games, 4);
  assert.deepStrictEqual([summary.total.wins, summary.total.draws, summary.total.losses], [0, 0, 4]);
  assert.deepStrictEqual(summary.total.penta, [2, 0, 0, 0, 0]);
  assert.strictEqual(summary.ends['crash forfeit'], 4);
  assert.strictEqual(summary.faults.length, 4);
  assert.strictEqual(lines.filter((l) => /crashy/.test(l) && /segmentation fault/.test(l)).length, 4);
  const games = fs.readFileSync(pgnFile, 'utf8').split(/\n\n(?=\[Event)/);
  assert.strictEqual(games.length, 4);
  const rounds = games.map((g) => [/Round "(\d+)"/.exec(g)[1], /White "(\w+)"/.exec(g)[1]]).sort();
  assert.deepStrictEqual(rounds, [['1', 'crashy'], ['2', 'steady'], ['3', 'crashy'], ['4', 'steady']]);
  assert.ok(games.every((g) => /\{book\}|SetUp "1"/.test(g)));
  const report = match.report(summary).join('\n');
  assert.match(report, /4 games at 10\+0\.1 on 2 cores/);
  assert.match(report, /Pentanomial .*: \[2, 0, 0, 0, 0\]/);
  assert.match(match.resultLine(summary), /^SPRT \[0, 5\] \(logistic, alpha=0.05, beta=0.05\): no decision, LLR -?\d+\.\d\d \[-2\.94, 2\.94\], 4 games/);
});

test('many games at once: no warning of too many abort listeners', async (t) => {
  const warnings = [];
  const onWarning = (w) => warnings.push(w.name);
  process.on('warning', onWarning);
  t.after(() => process.off('warning', onWarning));
  const summary = await match.run({
    engines: [fake('a'), fake('b')],
    openings: [{ fen: START, moves: ['e2e4', 'e7e5'] }],
    games: 24,
    concurrency: 12,
    order: 'sequential',
    ...settings,
    log: () => {},
    status: () => {},
  });
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(summary.games, 24);
  assert.deepStrictEqual(warnings, []);
});

test('vexol plays a game against itself at a fixed node count', { skip: !fs.existsSync(VEXOL) && `no vexol at ${VEXOL}` }, async () => {
  const config = (name, args) => ({ name, cmd: VEXOL, args, options: [['OwnBook', 'false'], ['Hash', '8']], tc: tc.parse('N=2000'), margin: 100 });
  const g = await game(config('strong', ['--search=strong', 'uci']), config('classic', ['uci']), {
    moveTimeoutMs: 30000,
    adjudication: { maxmoves: 60, resign: { movecount: 3, score: 800 } },
  });
  assert.ok(!g.forfeit, g.reason);
  assert.ok(['normal', 'adjudication'].includes(g.termination), g.reason);
  assert.ok(g.plies.length > 10);
  assert.ok(g.plies.every((p) => p.score && Number.isInteger(p.depth)), 'every move has its score and depth');
});
