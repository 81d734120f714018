'use strict';
// What the runner reads and writes: time controls and clocks, openings from
// EPD and PGN, and the games' PGN.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const tc = require('../lib/tc');
const openings = require('../lib/openings');
const pgn = require('../lib/pgn');

test('time controls in their notations', () => {
  const cases = [
    ['40/20', { kind: 'clock', moves: 40, base: 20000, inc: 0 }, '40/20'],
    ['8+0.08', { kind: 'clock', moves: 0, base: 8000, inc: 80 }, '8+0.08'],
    ['1:30+1', { kind: 'clock', moves: 0, base: 90000, inc: 1000 }, '90+1'],
    ['40/20+0.1', { kind: 'clock', moves: 40, base: 20000, inc: 100 }, '40/20+0.1'],
    ['N=20000', { kind: 'nodes', nodes: 20000 }, '-'],
    ['nodes=500', { kind: 'nodes', nodes: 500 }, '-'],
    ['D=8', { kind: 'depth', depth: 8 }, '-'],
    ['st=0.5', { kind: 'movetime', ms: 500 }, '-'],
  ];
  for (const [text, expected, tag] of cases) {
    const parsed = tc.parse(text);
    for (const [k, v] of Object.entries(expected)) assert.strictEqual(parsed[k], v, `${text}: ${k}`);
    assert.strictEqual(tc.pgnTag(parsed), tag, `${text}: PGN tag`);
  }
  for (const bad of ['', '0', '40/', '/20', '8+', 'N=0', 'N=-5', 'st=0', 'abc', '8+0.08+1', '1e9', '40/20/3']) {
    assert.throws(() => tc.parse(bad), /time control/, `'${bad}' is refused`);
  }
});

test('clocks count down, add increments and new periods, and flag beyond the margin', () => {
  const clock = new tc.Clock(tc.parse('2/1+0.1'));
  assert.ok(clock.spend(300, 50));
  assert.strictEqual(clock.left, 800);
  assert.strictEqual(clock.movesLeft, 1);
  // The second move of the period ends it: a new second is added.
  assert.ok(clock.spend(700, 50));
  assert.strictEqual(clock.left, 1200);
  assert.strictEqual(clock.movesLeft, 2);
  // Within the margin the clock stands at zero (and gets its increment).
  assert.ok(clock.spend(1230, 50));
  assert.strictEqual(clock.left, 100);
  assert.ok(!clock.spend(151, 50), 'beyond the margin the flag falls');

  const white = new tc.Clock(tc.parse('40/20'));
  const black = new tc.Clock(tc.parse('8+0.08'));
  assert.strictEqual(tc.goCommand(white, black, true), 'go wtime 20000 btime 8000 winc 0 binc 80 movestogo 40');
  assert.strictEqual(tc.goCommand(black, white, false), 'go wtime 20000 btime 8000 winc 0 binc 80');
  assert.strictEqual(tc.goCommand(new tc.Clock(tc.parse('N=300')), black, true), 'go nodes 300');
  assert.strictEqual(tc.deadline(black, 100, 60000), 8100);
  assert.strictEqual(tc.deadline(new tc.Clock(tc.parse('D=5')), 100, 60000), 60000);
});

test('openings from EPD and PGN; unusable ones skipped', (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'runner-test-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const epd = path.join(dir, 'o.epd');
  fs.writeFileSync(
    epd,
    [
      'rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - hmvc 1; fmvn 2; ce 12;',
      'r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5 ; id "Ruy Lopez"',
      '# a comment',
      'not a position',
      'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -',
      'rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3',
      '',
    ].join('\n'),
  );
  const fromEpd = openings.read(epd);
  assert.deepStrictEqual(
    fromEpd.openings.map((o) => [o.fen, o.name]),
    [
      ['rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2', null],
      ['r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5', 'Ruy Lopez'],
    ],
  );
  assert.strictEqual(fromEpd.skipped, 3, 'the malformed lines and the mated position');

  const file = path.join(dir, 'o.pgn');
  fs.writeFileSync(
    file,
    [
      '[Event "a"]',
      '[Opening "Italian"]',
      '',
      '1. e4 {best} e5 2. Nf3 (2. f4 exf4 (2... d5)) Nc6 $1 3. Bc4!? * ',
      '',
      '[Event "b"]',
      '[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40"]',
      '',
      '40... Kd7 41. e4 1/2-1/2',
      '[Event "c"]',
      '',
      '1. e4 e5 2. Ke3 *',
    ].join('\n'),
  );
  const fromPgn = openings.read(file);
  assert.deepStrictEqual(
    fromPgn.openings.map((o) => [o.fen.split(' ')[0], o.moves.join(' '), o.name]),
    [
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR', 'e2e4 e7e5 g1f3 b8c6 f1c4', 'Italian'],
      ['4k3/8/8/8/8/8/4P3/4K3', 'e8d7 e2e4', null],
    ],
  );
  assert.strictEqual(fromPgn.skipped, 1, 'the game with an illegal move');
  assert.deepStrictEqual(openings.read(file, { plies: 2 }).openings[0].moves, ['e2e4', 'e7e5']);
});

test('a game as PGN: tags, move numbers, scores from White, times, the end', () => {
  const text = pgn.write({
    tags: { Event: 'E', Site: 'S', Date: '2024.01.02', Round: '3', White: 'a "quoted" one', Black: 'b', TimeControl: '8+0.08' },
    fen: 'rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2',
    plies: [
      { san: 'Nc6', book: true },
      { san: 'Bb5', score: { cp: 31 }, depth: 12, ms: 523.4 },
      { san: 'a6', score: { cp: 40 }, depth: 11, ms: 61001 },
      { san: 'Ba4', score: { mate: 3 }, depth: 20, ms: 5 },
      { san: 'Nf6', score: { mate: -2 }, depth: 9, ms: 3723000 },
    ],
    result: '0-1',
    reason: 'White loses on time',
    termination: 'time forfeit',
    notes: ['its last lines: > go {x}'],
  });
  const [head, body] = text.split('\n\n');
  assert.match(head, /^\[Event "E"\]\n\[Site "S"\]\n\[Date "2024.01.02"\]\n\[Round "3"\]\n\[White "a \\"quoted\\" one"\]\n\[Black "b"\]\n\[Result "0-1"\]/);
  assert.match(head, /\[FEN "rnbqkbnr\/pppp1ppp\/8\/4p3\/4P3\/5N2\/PPPP1PPP\/RNBQKB1R b KQkq - 1 2"\]\n\[SetUp "1"\]/);
  assert.match(head, /\[PlyCount "5"\]/);
  assert.match(head, /\[Termination "time forfeit"\]/);
  const flat = body.replace(/\n/g, ' ');
  assert.strictEqual(
    flat,
    '2... Nc6 {book} 3. Bb5 {[%eval +0.31,12] [%emt 0:00:00.523]} a6 {[%eval -0.40,11] [%emt 0:01:01.001]} ' +
      '4. Ba4 {[%eval #3,20] [%emt 0:00:00.005]} Nf6 {[%eval #2,9] [%emt 1:02:03.000]} ' +
      '{White loses on time; its last lines: > go x} 0-1',
  );
  assert.ok(body.split('\n').every((l) => l.length <= 79));
});
