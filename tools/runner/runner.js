#!/usr/bin/env node
'use strict';
// The command line of the match runner: see README.md beside this file.
const fs = require('fs');
const os = require('os');
const path = require('path');
const tc = require('./lib/tc');
const openingsLib = require('./lib/openings');
const chess960 = require('./lib/chess960');
const match = require('./lib/match');

const USAGE = `usage: runner.js -engine KEY=VALUE... -engine KEY=VALUE... [-engine ...] [options]
  -engine name=NAME cmd=PATH [args="A B"] [arg=A]... [dir=DIR] [tc=TC]
          [timemargin=MS] [option.NAME=VALUE]...
                      one engine (two for a match; more for a gauntlet of the
                      first against each of the others)
  -each KEY=VALUE...  the same keys for every engine (an engine's own win)
  -openings file=FILE [format=epd|pgn] [order=random|sequential] [start=N] [plies=N]
                      (default tools/runner/openings.epd, random order)
  -variant fischerandom  Chess960: every engine gets UCI_Chess960=true, castling
                      is the king taking its rook, and the openings are the 960
                      start positions unless -openings names a file of Chess960
                      or Double Fischer Random positions (EPD)
  -games N            games to play, rounded up to pairs (default 100; with
                      -sprt, until the test decides, at most 200000)
  -rounds N           pairs of games (N openings, each with both colours)
  -concurrency N      games at a time (default: the cores given, ${availableCores()})
  -sprt elo0=E0 elo1=E1 [alpha=0.05] [beta=0.05]
                      stop when the test decides (logistic Elo bounds)
  -resign movecount=N score=CP [movenumber=N] [twosided=true]
  -draw movenumber=N movecount=N score=CP
  -maxmoves N         a draw after N full moves
  -out DIR            where games.pgn and result.json go (default a new /tmp/vexol-runner-*)
  -pgnout FILE        the PGN file itself
  -seed N             the openings' order (default: from the clock, printed)
  -timeout SECONDS    the wait for uciok and readyok (default 10)
  -movetimeout SECONDS  the wait for a move no clock bounds (default 60)
  -report N           a tally line every N games (default 1 on a terminal, else 10)
  -event NAME         the PGN's Event tag
TC: 40/20 (moves/seconds), 8+0.08 (seconds+increment), 40/20+0.1, N=20000
(nodes per move), D=8 (depth), st=0.5 (seconds per move).`;

// The cores this process may run on (its affinity mask, not just the machine's).
function availableCores() {
  return os.availableParallelism ? os.availableParallelism() : os.cpus().length;
}

function fail(message) {
  process.stderr.write(`runner: ${message}\n`);
  process.exit(2);
}

// "KEY=VALUE" words into an object; repeated arg= and option.X= collect.
function keyValues(words, what) {
  const out = { args: null, arg: [], options: [] };
  for (const word of words) {
    const at = word.indexOf('=');
    if (at <= 0) fail(`${what}: KEY=VALUE expected, not '${word}'`);
    const key = word.slice(0, at);
    const value = word.slice(at + 1);
    if (key === 'arg') out.arg.push(value);
    else if (key.startsWith('option.')) out.options.push([key.slice(7), value]);
    else out[key] = value;
  }
  return out;
}

// A number in [min, max] from the text, or fail.
function number(text, what, min, max = Number.MAX_SAFE_INTEGER) {
  const v = Number(text);
  if (text === undefined || text === '' || !Number.isFinite(v) || v < min || v > max) fail(`${what}: a number from ${min} to ${max} expected, not '${text}'`);
  return v;
}

// The command line into groups: [{ flag, words }].
function groups(argv) {
  const out = [];
  for (const word of argv) {
    if (/^--?[a-z]/.test(word) && !word.includes('=')) out.push({ flag: word.replace(/^--?/, ''), words: [] });
    else if (out.length) out[out.length - 1].words.push(word);
    else fail(`'${word}' before any option\n${USAGE}`);
  }
  return out;
}

// An engine's settings from its own keys over the -each ones.
function engineConfig(own, each, index) {
  const merged = { ...each, ...own, arg: [...each.arg, ...own.arg], options: [...each.options, ...own.options] };
  if (!merged.cmd) fail(`engine ${index + 1}: cmd= is missing`);
  if (!merged.tc && !merged.nodes) fail(`engine ${index + 1}: no time control (tc=...)`);
  let control;
  try {
    control = tc.parse(merged.tc || `N=${merged.nodes}`);
  } catch (err) {
    fail(err.message);
  }
  const args = [...(merged.args ? merged.args.split(/\s+/).filter(Boolean) : []), ...merged.arg];
  const cmd = merged.cmd.includes('/') ? path.resolve(merged.cmd) : merged.cmd;
  return {
    name: merged.name || `${path.basename(merged.cmd)}-${index + 1}`,
    cmd,
    args,
    dir: merged.dir ? path.resolve(merged.dir) : process.cwd(),
    options: merged.options,
    tc: control,
    margin: merged.timemargin !== undefined ? number(merged.timemargin, 'timemargin', 0, 600000) : 100,
  };
}

// Reads the command line into the match's settings.
function configure(argv) {
  const cfg = {
    engines: [],
    games: null,
    concurrency: availableCores(),
    sprt: null,
    adjudication: {},
    timeoutMs: 10000,
    moveTimeoutMs: 60000,
    seed: Date.now() % 1000000007,
    order: 'random',
    start: 0,
    reportEvery: process.stdout.isTTY ? 1 : 10,
  };
  let each = keyValues([], 'each');
  const own = [];
  let openings = { file: path.join(__dirname, 'openings.epd') };
  let openingsGiven = false;
  let out = null;
  for (const { flag, words } of groups(argv)) {
    const one = () => {
      if (words.length !== 1) fail(`-${flag} takes one value`);
      return words[0];
    };
    switch (flag) {
      case 'h':
      case 'help':
        console.log(USAGE);
        process.exit(0);
        break;
      case 'engine':
        own.push(keyValues(words, 'engine'));
        break;
      case 'each':
        each = keyValues(words, 'each');
        break;
      case 'openings':
        openings = { ...openings, ...keyValues(words, 'openings') };
        openingsGiven = true;
        break;
      case 'variant':
        if (one() !== 'fischerandom') fail(`-variant: fischerandom is the one variant, not '${words[0]}'`);
        cfg.variant = 'fischerandom';
        break;
      case 'games':
        cfg.games = number(one(), '-games', 1, 1e7);
        break;
      case 'rounds':
        cfg.games = 2 * number(one(), '-rounds', 1, 5e6);
        break;
      case 'concurrency':
        cfg.concurrency = number(one(), '-concurrency', 1, 1024);
        break;
      case 'sprt': {
        const kv = keyValues(words, 'sprt');
        cfg.sprt = {
          elo0: number(kv.elo0, 'elo0', -1000, 1000),
          elo1: number(kv.elo1, 'elo1', -1000, 1000),
          alpha: kv.alpha !== undefined ? number(kv.alpha, 'alpha', 1e-9, 0.5) : 0.05,
          beta: kv.beta !== undefined ? number(kv.beta, 'beta', 1e-9, 0.5) : 0.05,
        };
        if (!(cfg.sprt.elo1 > cfg.sprt.elo0)) fail('-sprt: elo1 must be above elo0');
        break;
      }
      case 'resign': {
        const kv = keyValues(words, 'resign');
        cfg.adjudication.resign = {
          movecount: number(kv.movecount, 'resign movecount', 1, 10000),
          score: number(kv.score, 'resign score', 1, 100000),
          movenumber: kv.movenumber !== undefined ? number(kv.movenumber, 'resign movenumber', 0, 10000) : 0,
          twosided: kv.twosided === 'true',
        };
        break;
      }
      case 'draw': {
        const kv = keyValues(words, 'draw');
        cfg.adjudication.draw = {
          movenumber: number(kv.movenumber, 'draw movenumber', 0, 10000),
          movecount: number(kv.movecount, 'draw movecount', 1, 10000),
          score: number(kv.score, 'draw score', 0, 100000),
        };
        break;
      }
      case 'maxmoves':
        cfg.adjudication.maxmoves = number(one(), '-maxmoves', 1, 100000);
        break;
      case 'out':
        out = one();
        break;
      case 'pgnout':
        cfg.pgnFile = path.resolve(one());
        break;
      case 'seed':
        cfg.seed = number(one(), '-seed', 0, 2 ** 32 - 1);
        break;
      case 'timeout':
        cfg.timeoutMs = 1000 * number(one(), '-timeout', 0.1, 3600);
        break;
      case 'movetimeout':
        cfg.moveTimeoutMs = 1000 * number(one(), '-movetimeout', 0.1, 86400);
        break;
      case 'report':
        cfg.reportEvery = number(one(), '-report', 1, 1e7);
        break;
      case 'event':
        cfg.event = words.join(' ');
        break;
      default:
        fail(`unknown option -${flag}\n${USAGE}`);
    }
  }
  if (own.length < 2) fail(`two engines or more are needed\n${USAGE}`);
  cfg.engines = own.map((o, i) => engineConfig(o, each, i));
  if (cfg.variant) for (const e of cfg.engines) e.options = [['UCI_Chess960', 'true'], ...e.options];
  const names = cfg.engines.map((e) => e.name);
  if (new Set(names).size !== names.length) fail('each engine needs a name of its own (name=...)');
  if (cfg.games === null) cfg.games = cfg.sprt ? 200000 : 100;
  cfg.games += cfg.games % 2;
  if (cfg.sprt && cfg.engines.length !== 2) fail('-sprt needs exactly two engines');

  if (openings.order) {
    if (!['random', 'sequential'].includes(openings.order)) fail(`openings order: random or sequential, not '${openings.order}'`);
    cfg.order = openings.order;
  }
  if (openings.start !== undefined) cfg.start = number(openings.start, 'openings start', 0, 1e9);
  let read;
  try {
    if (cfg.variant && !openingsGiven) {
      read = { openings: chess960.startOpenings(), skipped: 0 };
      openings.file = 'the Chess960 start positions';
    } else if (cfg.variant) {
      // chess.js cannot read them: the board checks each position as its game starts.
      const lines = fs.readFileSync(openings.file, 'utf8').split(/\r?\n/);
      const fens = lines.map((l) => openingsLib.fenOfEpd(l)).filter(Boolean);
      read = { openings: fens.map((fen) => ({ fen, moves: [], name: null })), skipped: 0 };
    } else {
      read = openingsLib.read(openings.file, {
        format: openings.format,
        plies: openings.plies !== undefined ? number(openings.plies, 'openings plies', 0, 1000) : 0,
      });
    }
  } catch (err) {
    fail(`openings: ${err.message}`);
  }
  if (!read.openings.length && !cfg.variant) fail(`openings: no usable position in ${openings.file}`);
  cfg.openings = read.openings;
  cfg.openingsInfo = { file: openings.file, count: read.openings.length, skipped: read.skipped };

  cfg.out = path.resolve(out || fs.mkdtempSync(path.join(os.tmpdir(), 'vexol-runner-')));
  fs.mkdirSync(cfg.out, { recursive: true });
  if (!cfg.pgnFile) cfg.pgnFile = path.join(cfg.out, 'games.pgn');
  return cfg;
}

// Chess960 openings through the Chess960 board, which chess.js is not: a
// position that cannot be read, or is already over, is skipped.
async function checkChess960Openings(cfg) {
  const Board = await chess960.load();
  const usable = cfg.openings.filter((o) => {
    try {
      return !new Board(o.fen).isGameOver();
    } catch {
      return false;
    }
  });
  cfg.openingsInfo.skipped += cfg.openings.length - usable.length;
  cfg.openingsInfo.count = usable.length;
  if (!usable.length) fail(`openings: no usable position in ${cfg.openingsInfo.file}`);
  cfg.openings = usable;
}

async function main() {
  const cfg = configure(process.argv.slice(2));
  if (cfg.variant) await checkChess960Openings(cfg);
  const info = cfg.openingsInfo;
  const names = cfg.engines.map((e) => e.name);
  console.log(
    `${names[0]} ${names.length === 2 ? 'vs ' + names[1] : 'against ' + names.slice(1).join(', ')}: ` +
      `up to ${cfg.games} games at ${[...new Set(cfg.engines.map((e) => e.tc.text))].join(' / ')}, ` +
      `${cfg.concurrency} at a time (${availableCores()} cores available)`,
  );
  console.log(
    `Openings: ${info.count} from ${info.file}${info.skipped ? ` (${info.skipped} skipped)` : ''}, ` +
      `${cfg.order === 'random' ? `random order, seed ${cfg.seed}` : 'in order'}` +
      (cfg.sprt ? `; SPRT [${cfg.sprt.elo0}, ${cfg.sprt.elo1}], alpha ${cfg.sprt.alpha}, beta ${cfg.sprt.beta}` : ''),
  );
  const tty = process.stdout.isTTY;
  let pending = false;
  const status = (line) => {
    if (tty) {
      process.stdout.write(`\r\x1b[K${line}`);
      pending = true;
    } else console.log(line);
  };
  const log = (line) => {
    if (pending) process.stdout.write('\n');
    pending = false;
    console.log(line);
  };
  let summary;
  try {
    summary = await match.run({ ...cfg, log, status });
  } catch (err) {
    log(`runner: ${err.message}`);
    process.exit(1);
  }
  if (pending) process.stdout.write('\n');
  const lines = match.report(summary);
  console.log(lines.join('\n'));
  fs.writeFileSync(path.join(cfg.out, 'result.json'), JSON.stringify({ ...summary, seed: cfg.seed }, (k, v) => (typeof v === 'number' && !Number.isFinite(v) ? String(v) : v), 2) + '\n');
  fs.writeFileSync(path.join(cfg.out, 'result.txt'), lines.join('\n') + '\n');
}

if (require.main === module) main();

module.exports = { configure };
