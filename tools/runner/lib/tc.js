'use strict';
// Time controls and the clocks that the runner keeps for each engine.
//   40/20        40 moves in 20 seconds, then 40 more in 20 more, and so on
//   40/20+0.1    the same with 0.1 s added after every move
//   8+0.08       8 seconds for the game, 0.08 s added after every move
//   1:30+1       minutes:seconds for the game, 1 s added after every move
//   N=20000      20000 nodes per move, no clock (also nodes=20000)
//   D=8          8 plies deep per move, no clock (also depth=8)
//   st=0.5       0.5 seconds per move (go movetime 500)

// Seconds as written, "20", "0.08" or "1:30", in milliseconds; NaN when malformed.
function seconds(text) {
  if (!/^\d+(\.\d+)?$|^\d+:\d+(\.\d+)?$/.test(text)) return NaN;
  const parts = text.split(':').map(Number);
  const s = parts.length === 2 ? parts[0] * 60 + parts[1] : parts[0];
  return Math.round(s * 1000);
}

// Reads a time control; throws an Error naming the notation when it is none.
function parse(text) {
  const t = String(text).trim();
  let m = /^(?:N|nodes)=(\d+)$/i.exec(t);
  if (m && Number(m[1]) > 0) return { kind: 'nodes', nodes: Number(m[1]), text: `N=${m[1]}` };
  m = /^(?:D|depth)=(\d+)$/i.exec(t);
  if (m && Number(m[1]) > 0) return { kind: 'depth', depth: Number(m[1]), text: `D=${m[1]}` };
  m = /^st=(.+)$/i.exec(t);
  if (m && seconds(m[1]) > 0) return { kind: 'movetime', ms: seconds(m[1]), text: t };
  m = /^(?:(\d+)\/)?([\d.:]+)(?:\+([\d.]+))?$/.exec(t);
  if (m) {
    const moves = m[1] ? Number(m[1]) : 0;
    const base = seconds(m[2]);
    const inc = m[3] !== undefined ? seconds(m[3]) : 0;
    if (base > 0 && inc >= 0 && moves >= 0 && moves < 1000 && base < 1e9 && inc < 1e8) {
      return { kind: 'clock', moves, base, inc, text: t };
    }
  }
  throw new Error(`time control '${text}': expected MOVES/SECONDS, SECONDS+INCREMENT, N=NODES, D=DEPTH or st=SECONDS`);
}

// The PGN TimeControl tag: "40/20", "8+0.08", "st" controls as "*" seconds per
// move are no PGN form, so they and the node and depth limits give "-".
function pgnTag(tc) {
  if (tc.kind !== 'clock') return '-';
  const s = (ms) => String(ms / 1000);
  if (tc.moves) return `${tc.moves}/${s(tc.base)}` + (tc.inc ? `+${s(tc.inc)}` : '');
  return `${s(tc.base)}+${s(tc.inc)}`;
}

class Clock {
  constructor(tc) {
    this.tc = tc;
    this.left = tc.kind === 'clock' ? tc.base : 0;
    this.movesLeft = tc.kind === 'clock' ? tc.moves : 0;
  }

  get timed() {
    return this.tc.kind === 'clock';
  }

  // Takes a move's time off; false when it went beyond what was left by more
  // than the margin (the flag fell). Within the margin the clock stands at 0.
  spend(ms, marginMs) {
    if (!this.timed) return true;
    if (ms > this.left + marginMs) {
      this.left -= ms;
      return false;
    }
    this.left = Math.max(0, this.left - ms) + this.tc.inc;
    if (this.tc.moves) {
      this.movesLeft--;
      if (this.movesLeft === 0) {
        this.left += this.tc.base;
        this.movesLeft = this.tc.moves;
      }
    }
    return true;
  }
}

// The go command for the side to move (mover's clock, and the other side's).
// wtime and btime are whole milliseconds, at least 1.
function goCommand(mover, other, moverIsWhite) {
  const tc = mover.tc;
  if (tc.kind === 'nodes') return `go nodes ${tc.nodes}`;
  if (tc.kind === 'depth') return `go depth ${tc.depth}`;
  if (tc.kind === 'movetime') return `go movetime ${tc.ms}`;
  const them = other.timed ? other : mover;
  const [w, b] = moverIsWhite ? [mover, them] : [them, mover];
  const ms = (c) => Math.max(1, Math.round(c.left));
  let go = `go wtime ${ms(w)} btime ${ms(b)} winc ${w.tc.inc} binc ${b.tc.inc}`;
  if (tc.moves) go += ` movestogo ${mover.movesLeft}`;
  return go;
}

// How long the runner waits for the reply to a go: what the clock has left
// and the margin, or for controls without a clock the movetime (if any) and
// the fixed wait for moves that no clock bounds.
function deadline(clock, marginMs, unboundedMs) {
  const tc = clock.tc;
  if (tc.kind === 'clock') return Math.max(0, clock.left) + marginMs;
  if (tc.kind === 'movetime') return tc.ms + marginMs + unboundedMs;
  return unboundedMs;
}

module.exports = { parse, pgnTag, Clock, goCommand, deadline, seconds };
