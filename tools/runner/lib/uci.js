'use strict';
// One UCI engine process: started with its command, arguments and working
// folder, given its options, and asked for moves; what it said last is kept
// for the report when it crashes, hangs or plays an illegal move.
const { spawn } = require('child_process');
const readline = require('readline');

// How many of the last lines (sent and received) an engine keeps for reports.
const TAIL_LINES = 20;
// How long a line may grow before the rest of it is dropped.
const MAX_LINE = 65536;

// A search's score: { cp } or { mate } (moves, negative when the engine is mated).
// As a single number for comparisons: centipawns, mates as +-(100000 - moves).
function scoreValue(score) {
  if (!score) return null;
  if (score.mate !== undefined) return score.mate > 0 ? 100000 - score.mate : -100000 - score.mate;
  return score.cp;
}

// Reads the fields of an info line that the runner keeps: depth, score
// (with its bound, if any), nodes; null for lines without a score.
function parseInfo(line) {
  const t = line.trim().split(/\s+/);
  if (t[0] !== 'info' || t.includes('string') || t.includes('currmove')) return null;
  const info = {};
  for (let i = 1; i < t.length; i++) {
    if (t[i] === 'pv') break;
    const n = Number(t[i + 1]);
    if (t[i] === 'depth' && Number.isFinite(n)) info.depth = n;
    else if (t[i] === 'nodes' && Number.isFinite(n)) info.nodes = n;
    else if (t[i] === 'score') {
      const v = Number(t[i + 2]);
      if (t[i + 1] === 'cp' && Number.isFinite(v)) info.score = { cp: v };
      else if (t[i + 1] === 'mate' && Number.isFinite(v)) info.score = { mate: v };
      if (t[i + 3] === 'lowerbound' || t[i + 3] === 'upperbound') info.bound = true;
    }
  }
  return info.score ? info : null;
}

class Engine {
  // config: { name, cmd, args: [], dir, options: [[name, value], ...] }
  constructor(config) {
    this.config = config;
    this.name = config.name;
    this.tail = [];
    this.exit = null;
    this.waiter = null;
    this.id = null;
  }

  // Starts the process and runs the handshake: uci ... uciok, the options,
  // isready ... readyok. Throws an Error with the reason when it fails.
  async start(timeoutMs) {
    const { cmd, args = [], dir } = this.config;
    this.proc = spawn(cmd, args, { cwd: dir || process.cwd(), stdio: ['pipe', 'pipe', 'pipe'] });
    this.proc.on('error', (err) => this._ended({ error: err.message }));
    this.proc.on('exit', (code, signal) => this._ended({ code, signal }));
    this.proc.stdin.on('error', () => {});
    this._lines(this.proc.stdout, '<');
    this._lines(this.proc.stderr, '!');
    this.send('uci');
    await this.expect((l) => {
      const m = /^id name (.+)$/.exec(l.trim());
      if (m) this.id = m[1];
      return l.trim() === 'uciok';
    }, timeoutMs, 'uciok');
    for (const [name, value] of this.config.options || []) {
      this.send(value === undefined || value === null ? `setoption name ${name}` : `setoption name ${name} value ${value}`);
    }
    await this.ready(timeoutMs);
  }

  _lines(stream, mark) {
    const rl = readline.createInterface({ input: stream, crlfDelay: Infinity });
    rl.on('line', (raw) => {
      const line = raw.length > MAX_LINE ? raw.slice(0, MAX_LINE) : raw;
      this._keep(`${mark} ${line}`);
      if (mark === '<' && this.waiter) this.waiter.line(line);
    });
  }

  _keep(text) {
    this.tail.push(text);
    if (this.tail.length > TAIL_LINES) this.tail.shift();
  }

  // The process ended: lines it wrote last may still be on their way, so the
  // waiter hears of the end a moment later.
  _ended(how) {
    if (this.exit) return;
    this.exit = how;
    setTimeout(() => {
      if (this.waiter) this.waiter.ended(how);
    }, 50);
  }

  get alive() {
    return this.proc && !this.exit;
  }

  // How the process ended, in words.
  exitText() {
    const e = this.exit;
    if (!e) return 'running';
    if (e.error) return `could not be run (${e.error})`;
    if (e.signal) return `killed by signal ${e.signal}`;
    return `exited with status ${e.code}`;
  }

  send(line) {
    this._keep(`> ${line}`);
    if (this.alive) this.proc.stdin.write(line + '\n');
  }

  // Waits for the line that match accepts; rejects when the process ends or
  // timeoutMs passes first, or when the signal aborts.
  expect(match, timeoutMs, what, signal) {
    return new Promise((resolve, reject) => {
      const done = (fn, value) => {
        clearTimeout(timer);
        if (signal) signal.removeEventListener('abort', onAbort);
        this.waiter = null;
        fn(value);
      };
      const fail = (kind, message) => {
        const err = new Error(message);
        err.kind = kind;
        done(reject, err);
      };
      const onAbort = () => fail('aborted', 'aborted');
      const timer = setTimeout(() => fail('timeout', `no ${what} within ${timeoutMs} ms`), timeoutMs);
      if (signal) signal.addEventListener('abort', onAbort);
      this.waiter = {
        line: (l) => {
          if (match(l)) done(resolve, l);
        },
        ended: () => fail('exit', `${this.exitText()} before ${what}`),
      };
      if (this.exit) setTimeout(() => this.waiter && this.waiter.ended(this.exit), 50);
    });
  }

  // isready ... readyok.
  async ready(timeoutMs, signal) {
    this.send('isready');
    await this.expect((l) => l.trim() === 'readyok', timeoutMs, 'readyok', signal);
  }

  // ucinewgame, then isready ... readyok.
  async newGame(timeoutMs, signal) {
    this.send('ucinewgame');
    await this.ready(timeoutMs, signal);
  }

  // Sends the position and the go command and waits for bestmove until
  // deadlineMs after the go. Returns { move, info, ms } (info: the last
  // exact score line, or the last bound one) or throws (kind 'timeout',
  // 'exit' or 'aborted', with ms).
  async think(position, go, deadlineMs, signal) {
    this.send(position);
    let last = null;
    let lastExact = null;
    const started = process.hrtime.bigint();
    this.send(go);
    const elapsed = () => Number(process.hrtime.bigint() - started) / 1e6;
    try {
      const line = await this.expect(
        (l) => {
          const info = parseInfo(l);
          if (info) {
            last = info;
            if (!info.bound) lastExact = info;
          }
          return /^\s*bestmove(\s|$)/.test(l);
        },
        deadlineMs,
        'bestmove',
        signal,
      );
      const ms = elapsed();
      const move = line.trim().split(/\s+/)[1] || '';
      return { move, info: lastExact || last, ms };
    } catch (err) {
      err.ms = elapsed();
      throw err;
    }
  }

  // Asks the engine to quit and kills it if it has not within graceMs.
  async quit(graceMs = 1000) {
    if (!this.alive) return;
    this.send('quit');
    await new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.kill();
        resolve();
      }, graceMs);
      this.proc.once('exit', () => {
        clearTimeout(timer);
        resolve();
      });
    });
  }

  kill() {
    if (this.alive) this.proc.kill('SIGKILL');
  }
}

module.exports = { Engine, parseInfo, scoreValue };
