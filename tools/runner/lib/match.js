'use strict';
// A match (two engines) or a gauntlet (the first engine against each of the
// others): games two by two from one opening with the colours swapped, as
// many at a time as the runner is given cores, with the live tally, the
// statistics, the SPRT and a PGN of every game.
const events = require('events');
const fs = require('fs');
const os = require('os');
const { playGame, Seat } = require('./game');
const { Engine } = require('./uci');
const stats = require('./stats');
const pgn = require('./pgn');
const { pgnTag } = require('./tc');

// A seeded generator of numbers in [0, 1) (mulberry32), for the openings' order.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The indices 0..n-1 shuffled with the seed (Fisher-Yates).
function shuffled(n, seed) {
  const next = random(seed);
  const order = Array.from({ length: n }, (_, i) => i);
  for (let i = n - 1; i > 0; i--) {
    const j = Math.floor(next() * (i + 1));
    [order[i], order[j]] = [order[j], order[i]];
  }
  return order;
}

// A tally from the first engine's side against one opponent (or all).
function newTally() {
  return { wins: 0, draws: 0, losses: 0, penta: [0, 0, 0, 0, 0] };
}

// The points of a result for the side ('w' or 'b').
function points(result, side) {
  if (result === '1/2-1/2') return 0.5;
  return (result === '1-0') === (side === 'w') ? 1 : 0;
}

// "+12.3" or "-4.0"; "inf" beyond the scale.
function signed(x, digits = 1) {
  if (!Number.isFinite(x)) return x > 0 ? '+inf' : '-inf';
  return (x >= 0 ? '+' : '') + x.toFixed(digits);
}

// The estimate that a tally supports: from the pairs when there are any, else
// from the games.
function estimate(t) {
  const pairs = t.penta.reduce((a, b) => a + b, 0);
  return pairs ? stats.fromPairs(t.penta) : stats.fromGames(t.wins, t.draws, t.losses);
}

// One line of the tally: "W D L (games), score, Elo +x ± y, LOS z %, LLR ...",
// the score, Elo and LOS from the games counted (the pairs may lag a game behind).
function tallyLine(t, sprt) {
  const n = t.wins + t.draws + t.losses;
  let line = `W ${t.wins} D ${t.draws} L ${t.losses} (${n} games)`;
  const e = stats.fromGames(t.wins, t.draws, t.losses);
  if (e) {
    line += ` score ${(100 * e.score).toFixed(1)} %, Elo ${signed(e.elo)} ± ${Number.isFinite(e.error) ? e.error.toFixed(1) : 'inf'}`;
    line += `, LOS ${(100 * e.los).toFixed(1)} %`;
  }
  if (sprt) {
    const s = stats.sprt(t.penta, sprt);
    line += `, LLR ${s.llr.toFixed(2)} [${s.lower.toFixed(2)}, ${s.upper.toFixed(2)}]`;
  }
  return line;
}

// Starts each engine once and reads its name; throws with the reason and
// the engine's last lines when one does not start.
async function probe(configs, timeoutMs) {
  return Promise.all(
    configs.map(async (config) => {
      const engine = new Engine(config);
      try {
        await engine.start(timeoutMs);
      } catch (err) {
        engine.kill();
        throw new Error(`engine ${config.name} does not start: ${err.message}\n  ` + engine.tail.join('\n  '));
      }
      await engine.quit();
      return engine.id;
    }),
  );
}

// Runs the match. cfg: { engines: [config], openings: [{ fen, moves }], games,
// concurrency, sprt: { elo0, elo1, alpha, beta } or null, adjudication,
// timeoutMs, moveTimeoutMs, pgnFile, event, order: 'random'|'sequential',
// seed, start, reportEvery, log(line), status(line) }. Resolves to the summary.
async function run(cfg) {
  const log = cfg.log || ((l) => console.log(l));
  const status = cfg.status || log;
  const configs = cfg.engines;
  const opponents = configs.length - 1;
  const sprt = opponents === 1 ? cfg.sprt : null;
  const order = cfg.order === 'sequential' ? cfg.openings.map((_, i) => i) : shuffled(cfg.openings.length, cfg.seed);
  const ids = cfg.probe === false ? [] : await probe(configs, cfg.timeoutMs);
  const tallies = Array.from({ length: configs.length }, newTally);
  const total = newTally();
  const halves = new Map();
  const ends = {};
  const faults = [];
  const controller = new AbortController();
  // Every game under way listens for the abort while it waits on an engine:
  // room for all of them, without node's warning of a leak past ten.
  events.setMaxListeners(4 * cfg.concurrency + 10, controller.signal);
  const started = Date.now();
  let decision = null;
  let next = 0;
  let finished = 0;
  let stopReason = null;

  if (cfg.pgnFile) fs.writeFileSync(cfg.pgnFile, '');
  const onSignal = () => {
    stopReason = 'interrupted';
    controller.abort();
  };
  process.once('SIGINT', onSignal);
  process.once('SIGTERM', onSignal);

  // Books one finished game: tallies, pairs, SPRT, PGN, fault report.
  const book = (g, opp, firstIsWhite, game) => {
    const pts = points(game.result, firstIsWhite ? 'w' : 'b');
    for (const t of [tallies[opp], total]) {
      if (pts === 1) t.wins++;
      else if (pts === 0) t.losses++;
      else t.draws++;
    }
    const pair = g >> 1;
    if (halves.has(pair)) {
      const index = Math.round(2 * (halves.get(pair) + pts));
      tallies[opp].penta[index]++;
      total.penta[index]++;
      halves.delete(pair);
    } else halves.set(pair, pts);
    const kind = game.forfeit ? `${game.forfeit.kind} forfeit` : game.termination;
    ends[kind] = (ends[kind] || 0) + 1;
    finished++;
    if (game.forfeit) {
      faults.push({ game: g + 1, ...game.forfeit });
      log(`Game ${g + 1}: ${game.forfeit.reason} (${game.forfeit.name}); its last lines:\n  ${game.forfeit.tail.join('\n  ')}`);
    }
    if (cfg.pgnFile) fs.appendFileSync(cfg.pgnFile, pgn.write(game));
    const every = cfg.reportEvery || 1;
    if (finished % every === 0) status(`${finished}: ${tallyLine(total, sprt)}`);
    if (sprt && !decision) {
      const s = stats.sprt(total.penta, sprt);
      if (s.decision) {
        decision = s.decision;
        stopReason = 'sprt';
        controller.abort();
      }
    }
  };

  const worker = async () => {
    const seats = configs.map((config) => new Seat(config));
    try {
      while (!controller.signal.aborted && next < cfg.games) {
        const g = next++;
        const pair = g >> 1;
        const opp = 1 + (pair % opponents);
        const opening = cfg.openings[order[((cfg.start || 0) + pair) % order.length]];
        const firstIsWhite = g % 2 === 0;
        const [white, black] = firstIsWhite ? [seats[0], seats[opp]] : [seats[opp], seats[0]];
        const game = await playGame({ white, black, opening, settings: cfg, signal: controller.signal });
        if (game.aborted) break;
        game.tags = {
          Event: cfg.event || 'vexol runner',
          Site: os.hostname(),
          Date: new Date().toISOString().slice(0, 10).replace(/-/g, '.'),
          Round: String(g + 1),
          White: white.config.name,
          Black: black.config.name,
          TimeControl: white.config.tc.text === black.config.tc.text ? pgnTag(white.config.tc) : '-',
        };
        if (cfg.variant === 'fischerandom') game.tags.Variant = 'Chess960';
        if (white.config.tc.kind !== 'clock' || black.config.tc.kind !== 'clock') {
          game.tags.WhiteLimit = white.config.tc.text;
          game.tags.BlackLimit = black.config.tc.text;
        }
        book(g, opp, firstIsWhite, game);
      }
    } finally {
      await Promise.all(seats.map((s) => s.close()));
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, cfg.concurrency) }, worker));
  process.removeListener('SIGINT', onSignal);
  process.removeListener('SIGTERM', onSignal);
  if (!stopReason) stopReason = 'games';

  const tcText = [...new Set(configs.map((s) => s.tc.text))].join(' / ');
  return {
    engines: configs.map((s, i) => ({ name: s.name, id: ids[i] || null })),
    games: finished,
    control: tcText,
    cores: cfg.concurrency,
    machineCores: os.availableParallelism ? os.availableParallelism() : os.cpus().length,
    seconds: (Date.now() - started) / 1000,
    total,
    tallies: opponents > 1 ? tallies.slice(1) : null,
    estimate: estimate(total),
    fromGames: stats.fromGames(total.wins, total.draws, total.losses),
    sprt: sprt ? { ...sprt, ...stats.sprt(total.penta, sprt), decision } : null,
    stopReason,
    ends,
    faults,
    pgnFile: cfg.pgnFile || null,
  };
}

// The closing report, as lines of text.
function report(summary) {
  const s = summary;
  const [first, ...others] = s.engines.map((e) => e.name);
  const t = s.total;
  const lines = [];
  const vs = others.length === 1 ? `${first} vs ${others[0]}` : `${first} against ${others.join(', ')}`;
  lines.push(`Result of ${vs}: ${s.games} games at ${s.control} on ${s.cores} cores (${(s.seconds / 60).toFixed(1)} min)`);
  if (s.tallies) s.tallies.forEach((tally, i) => lines.push(`  vs ${others[i]}: ${tallyLine(tally, null)}`));
  lines.push(`  W/D/L: ${t.wins}/${t.draws}/${t.losses}`);
  const e = s.estimate;
  if (e) {
    const from = e.pairs ? `${e.pairs} pairs` : `${s.games} games`;
    const err = Number.isFinite(e.error) ? e.error.toFixed(1) : 'inf';
    lines.push(`  Score ${(100 * e.score).toFixed(1)} %, Elo ${signed(e.elo)} ± ${err} (95 %), LOS ${(100 * e.los).toFixed(1)} % (from the ${from})`);
  }
  const g = s.fromGames;
  if (g && e && e.pairs) {
    const err = Number.isFinite(g.error) ? g.error.toFixed(1) : 'inf';
    lines.push(`  From the games alone: score ${(100 * g.score).toFixed(1)} %, Elo ${signed(g.elo)} ± ${err}, LOS ${(100 * g.los).toFixed(1)} %`);
  }
  lines.push(`  Pentanomial (pairs scoring 0, 1/2, 1, 3/2, 2): [${t.penta.join(', ')}]`);
  if (s.sprt) {
    const p = s.sprt;
    const verdict = p.decision === 'H1' ? 'H1 accepted' : p.decision === 'H0' ? 'H0 accepted' : 'no decision';
    lines.push(
      `  SPRT [${p.elo0}, ${p.elo1}] logistic Elo, alpha ${p.alpha}, beta ${p.beta}: LLR ${p.llr.toFixed(2)} [${p.lower.toFixed(2)}, ${p.upper.toFixed(2)}], ${verdict}`,
    );
  }
  lines.push(`  Ends: ${Object.entries(s.ends).map(([k, v]) => `${k} ${v}`).join(', ') || 'none'}`);
  if (s.stopReason === 'interrupted') lines.push('  Stopped by a signal before the planned games were played.');
  if (s.pgnFile) lines.push(`  Games in ${s.pgnFile}`);
  lines.push(resultLine(s));
  return lines;
}

// The one line that records the run's evidence, for a commit message.
function resultLine(s) {
  const t = s.total;
  const e = s.estimate;
  const elo = e ? `Elo ${signed(e.elo)} ± ${Number.isFinite(e.error) ? e.error.toFixed(1) : 'inf'}, LOS ${(100 * e.los).toFixed(1)} %` : 'no games';
  const common = `${s.games} games at ${s.control} on ${s.cores} cores; W/D/L ${t.wins}/${t.draws}/${t.losses}, ${elo}, penta [${t.penta.join(', ')}]`;
  if (!s.sprt) return `Result: ${common}`;
  const p = s.sprt;
  const verdict = p.decision === 'H1' ? 'H1 accepted' : p.decision === 'H0' ? 'H0 accepted' : 'no decision';
  return `SPRT [${p.elo0}, ${p.elo1}] (logistic, alpha=${p.alpha}, beta=${p.beta}): ${verdict}, LLR ${p.llr.toFixed(2)} [${p.lower.toFixed(2)}, ${p.upper.toFixed(2)}], ${common}`;
}

module.exports = { run, report, resultLine, tallyLine, shuffled, points, random };
