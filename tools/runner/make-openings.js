#!/usr/bin/env node
'use strict';
// Makes the runner's openings: short random walks from the start position
// (legal moves from chess.js), kept when a quick search by a UCI engine
// (Debian's stockfish by default) scores them within the bound.
// usage: make-openings.js [-count N] [-jobs N] [-depth N] [-bound CP]
//        [-plies MIN-MAX] [-seed N] [-engine PATH] [-out FILE]
const fs = require('fs');
const path = require('path');
const { Chess } = require('chess.js');
const { Engine } = require('./lib/uci');
const { random } = require('./lib/match');

function options(argv) {
  const o = { count: 4000, jobs: 6, depth: 10, bound: 50, plies: '8-10', seed: 1, engine: '/usr/games/stockfish', out: path.join(__dirname, 'openings.epd') };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--?/, '');
    if (!(key in o) || argv[i + 1] === undefined) {
      console.error(`usage: make-openings.js [-count N] [-jobs N] [-depth N] [-bound CP] [-plies MIN-MAX] [-seed N] [-engine PATH] [-out FILE]`);
      process.exit(2);
    }
    o[key] = typeof o[key] === 'number' ? Number(argv[i + 1]) : argv[i + 1];
  }
  const [lo, hi] = o.plies.split('-').map(Number);
  o.minPlies = lo;
  o.maxPlies = hi || lo;
  return o;
}

// A random walk of min..max plies from the start, or null when it ends the game.
function walk(next, o) {
  const board = new Chess();
  const plies = o.minPlies + Math.floor(next() * (o.maxPlies - o.minPlies + 1));
  for (let i = 0; i < plies; i++) {
    const moves = board.moves();
    if (!moves.length) return null;
    board.move(moves[Math.floor(next() * moves.length)]);
  }
  return board.isGameOver() ? null : board;
}

// Scores the boards with o.jobs engines at once; returns each one's score
// from the side to move in centipawns (null for a mate).
async function score(boards, o) {
  const scores = new Array(boards.length).fill(null);
  let next = 0;
  const worker = async () => {
    const engine = new Engine({ name: 'judge', cmd: o.engine, args: [], options: [['Hash', '16'], ['Threads', '1']] });
    await engine.start(10000);
    while (next < boards.length) {
      const i = next++;
      // A cleared table for each position: its score does not depend on
      // which positions the same engine scored before.
      await engine.newGame(10000);
      const reply = await engine.think(`position fen ${boards[i].fen()}`, `go depth ${o.depth}`, 60000);
      const s = reply.info && reply.info.score;
      scores[i] = s && s.cp !== undefined ? s.cp : null;
    }
    await engine.quit();
  };
  await Promise.all(Array.from({ length: o.jobs }, worker));
  return scores;
}

// Walks are drawn in one seeded sequence and kept in that order, so that the
// same options make the same file however the engines' replies interleave.
async function main() {
  const o = options(process.argv.slice(2));
  const next = random(o.seed);
  const seen = new Set();
  const kept = [];
  let tried = 0;
  while (kept.length < o.count) {
    const boards = [];
    while (boards.length < 2 * (o.count - kept.length) + 100) {
      const board = walk(next, o);
      if (!board) continue;
      const key = board.fen().split(' ').slice(0, 4).join(' ');
      if (seen.has(key)) continue;
      seen.add(key);
      boards.push(board);
    }
    const scores = await score(boards, o);
    tried += boards.length;
    boards.forEach((board, i) => {
      const cp = scores[i];
      if (cp === null || Math.abs(cp) > o.bound || kept.length >= o.count) return;
      const [placement, side, castling, ep, half, full] = board.fen().split(' ');
      kept.push(`${placement} ${side} ${castling} ${ep} hmvc ${half}; fmvn ${full}; ce ${cp}; acd ${o.depth};`);
    });
    console.error(`${kept.length} kept of ${tried} scored`);
  }
  fs.writeFileSync(o.out, kept.join('\n') + '\n');
  console.log(`${kept.length} openings kept of ${tried} walks scored (within ${o.bound} cp at depth ${o.depth}) into ${o.out}`);
}

main();
