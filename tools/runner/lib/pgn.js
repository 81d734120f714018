'use strict';
// A played game as PGN: the tags, every move with the engine's score and the
// time it used as comments, and the way the game ended.
const { START } = require('./openings');

// A tag value with its quotes and backslashes escaped.
function quote(value) {
  return '"' + String(value).replace(/\\/g, '\\\\').replace(/"/g, '\\"') + '"';
}

// Milliseconds as [%emt] writes them: H:MM:SS.mmm.
function emt(ms) {
  const t = Math.max(0, Math.round(ms));
  const h = Math.floor(t / 3600000);
  const m = Math.floor(t / 60000) % 60;
  const s = Math.floor(t / 1000) % 60;
  const pad = (n, w) => String(n).padStart(w, '0');
  return `${h}:${pad(m, 2)}:${pad(s, 2)}.${pad(t % 1000, 3)}`;
}

// A score for [%eval]: pawns from White's side ("+0.31", "-1.20"), or a mate
// in moves ("#3" for White, "#-3" for Black).
function evalText(score, whiteMoved) {
  const sign = whiteMoved ? 1 : -1;
  if (score.mate !== undefined) return `#${sign * score.mate}`;
  const pawns = (sign * score.cp) / 100;
  return (pawns >= 0 ? '+' : '') + pawns.toFixed(2);
}

// Text that may stand inside a comment: no braces, one line.
function commentSafe(text) {
  return String(text).replace(/[{}]/g, '').replace(/\s+/g, ' ').trim();
}

// The game record as PGN text. game: { tags: {Event, Site, Date, Round,
// White, Black, TimeControl, ...}, fen, plies: [{ san, book, score, depth,
// ms }], result, reason, termination, notes: [text ...] }.
function write(game) {
  const tags = { ...game.tags, Result: game.result };
  if (game.fen !== START) {
    tags.FEN = game.fen;
    tags.SetUp = '1';
  }
  tags.PlyCount = String(game.plies.length);
  if (game.termination) tags.Termination = game.termination;
  const order = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
  const names = [...order.filter((k) => k in tags), ...Object.keys(tags).filter((k) => !order.includes(k))];
  const head = names.map((k) => `[${k} ${quote(tags[k])}]`).join('\n');

  const fenFields = game.fen.split(' ');
  let white = fenFields[1] === 'w';
  let number = Number(fenFields[5]) || 1;
  const tokens = [];
  game.plies.forEach((ply, i) => {
    if (white) tokens.push(`${number}.`);
    else if (i === 0) tokens.push(`${number}...`);
    tokens.push(ply.san);
    if (ply.book) tokens.push('{book}');
    else {
      const parts = [];
      if (ply.score) parts.push(`[%eval ${evalText(ply.score, white)}${ply.depth ? ',' + ply.depth : ''}]`);
      parts.push(`[%emt ${emt(ply.ms)}]`);
      tokens.push(`{${parts.join(' ')}}`);
    }
    if (!white) number++;
    white = !white;
  });
  const ending = [game.reason, ...(game.notes || [])].filter(Boolean).map(commentSafe).join('; ');
  if (ending) tokens.push(...`{${ending}}`.split(' '));
  tokens.push(game.result);

  // Lines of at most 79 characters, broken between tokens.
  const lines = [];
  let line = '';
  for (const token of tokens) {
    if (line && line.length + 1 + token.length > 79) {
      lines.push(line);
      line = token;
    } else line = line ? `${line} ${token}` : token;
  }
  if (line) lines.push(line);
  return `${head}\n\n${lines.join('\n')}\n\n`;
}

module.exports = { write, emt, evalText };
