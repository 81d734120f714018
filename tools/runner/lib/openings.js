'use strict';
// Opening positions from an EPD file (one position a line, with optional
// hmvc and fmvn operations, or a full FEN) or from a PGN file (each game's
// moves from its start, the standard position or its FEN tag), each checked
// by chess.js: a position that cannot be read or is already over is skipped.
const fs = require('fs');
const { Chess, DEFAULT_POSITION } = require('chess.js');

const START = DEFAULT_POSITION;

// The position of one EPD or FEN line (without the part after the first ';'
// when the line is a full FEN), or null.
function fenOfEpd(line) {
  const text = line.trim();
  if (!text || text.startsWith('#')) return null;
  const [head, ...ops] = text.split(';');
  const fields = head.trim().split(/\s+/);
  if (fields.length >= 6 && /^\d+$/.test(fields[4]) && /^\d+$/.test(fields[5])) return fields.slice(0, 6).join(' ');
  // EPD: four fields, then operations "opcode operand;" (the first one shares
  // the field list's segment).
  if (fields.length < 4) return null;
  const opText = [fields.slice(4).join(' '), ...ops].map((o) => o.trim());
  let hmvc = 0;
  let fmvn = 1;
  for (const op of opText) {
    const m = /^(hmvc|fmvn)\s+(\d+)$/.exec(op);
    if (m && m[1] === 'hmvc') hmvc = Number(m[2]);
    if (m && m[1] === 'fmvn') fmvn = Math.max(1, Number(m[2]));
  }
  return `${fields.slice(0, 4).join(' ')} ${hmvc} ${fmvn}`;
}

// A board in the position, or null when chess.js refuses it.
function boardOf(fen) {
  try {
    return new Chess(fen);
  } catch {
    return null;
  }
}

// The game texts of a PGN file: [{ tags, moves: [SAN ...] }]. Comments,
// variations, NAGs, move numbers and results are dropped.
function splitPgn(text) {
  const games = [];
  let tags = {};
  let body = '';
  const flush = () => {
    if (body.trim() || Object.keys(tags).length) games.push({ tags, moves: sanList(body) });
    tags = {};
    body = '';
  };
  for (const line of text.split(/\r?\n/)) {
    const m = /^\s*\[(\w+)\s+"(.*)"\]\s*$/.exec(line);
    if (m) {
      if (body.trim()) flush();
      tags[m[1]] = m[2];
    } else if (!line.startsWith('%')) {
      body += line + '\n';
    }
  }
  flush();
  return games;
}

// The moves of one movetext.
function sanList(body) {
  let text = body.replace(/\{[^}]*\}/g, ' ').replace(/;[^\n]*/g, ' ');
  // Variations may nest: drop the innermost until none is left.
  for (let guard = 0; guard < 100 && /\([^()]*\)/.test(text); guard++) text = text.replace(/\([^()]*\)/g, ' ');
  return text
    .split(/\s+/)
    .map((t) => t.replace(/^\d+\.+/, ''))
    .filter((t) => t && !/^\$\d+$/.test(t) && !/^(1-0|0-1|1\/2-1\/2|\*)$/.test(t))
    .map((t) => t.replace(/[!?]+$/, ''));
}

// The moves as UCI text: from, to and the promotion piece.
function uciOf(move) {
  return move.from + move.to + (move.promotion || '');
}

// Reads the openings: [{ fen, moves: [uci ...], name }]. format is 'epd' or
// 'pgn' (by default from the file name); plies cuts PGN openings short.
// Returns { openings, skipped }.
function read(file, { format, plies } = {}) {
  const text = fs.readFileSync(file, 'utf8');
  const kind = format || (/\.pgn$/i.test(file) ? 'pgn' : 'epd');
  const openings = [];
  let skipped = 0;
  if (kind === 'epd') {
    for (const line of text.split(/\r?\n/)) {
      if (!line.trim() || line.trim().startsWith('#')) continue;
      const fen = fenOfEpd(line);
      const board = fen && boardOf(fen);
      if (!board || board.isGameOver()) {
        skipped++;
        continue;
      }
      const id = /\bid\s+"([^"]*)"/.exec(line);
      openings.push({ fen: board.fen(), moves: [], name: id ? id[1] : null });
    }
  } else if (kind === 'pgn') {
    for (const game of splitPgn(text)) {
      const fen = game.tags.FEN || START;
      const board = boardOf(fen);
      if (!board) {
        skipped++;
        continue;
      }
      const moves = [];
      let ok = true;
      for (const san of game.moves.slice(0, plies > 0 ? plies : undefined)) {
        try {
          moves.push(uciOf(board.move(san)));
        } catch {
          ok = false;
          break;
        }
      }
      if (!ok || board.isGameOver()) {
        skipped++;
        continue;
      }
      openings.push({ fen: new Chess(fen).fen(), moves, name: game.tags.Opening || null });
    }
  } else {
    throw new Error(`openings format '${kind}': epd or pgn expected`);
  }
  return { openings, skipped };
}

module.exports = { read, fenOfEpd, splitPgn, uciOf, START };
