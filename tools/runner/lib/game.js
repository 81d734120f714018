'use strict';
// One game between two engines on the runner's own board: chess.js judges
// every move and the end by the rules (chessops, through ./chess960, in a
// Chess960 game); the runner keeps both clocks and
// forfeits an engine that oversteps its time, plays an illegal move, stops
// answering or dies.
const { Chess } = require('chess.js');
const { byRules, Adjudicator, SIDE } = require('./adjudicate');
const { Engine } = require('./uci');
const { Clock, goCommand, deadline } = require('./tc');
const { START, uciOf } = require('./openings');
const chess960 = require('./chess960');

// A seat at the board for one engine: its settings and the process it runs
// in, kept from game to game until it fails.
class Seat {
  // config: the engine's { name, cmd, args, dir, options, tc, margin }.
  constructor(config) {
    this.config = config;
    this.engine = null;
  }

  // Starts the engine if it is not running, then ucinewgame and isready.
  async ready(timeoutMs, signal) {
    if (!this.engine || !this.engine.alive) {
      this.engine = new Engine(this.config);
      await this.engine.start(timeoutMs);
    }
    await this.engine.newGame(timeoutMs, signal);
  }

  // Ends the process: the next game starts a new one.
  drop() {
    if (this.engine) this.engine.kill();
    this.engine = null;
  }

  async close() {
    if (this.engine) await this.engine.quit();
    this.engine = null;
  }
}

// A move in UCI text on the board, or null when it is not a legal move there.
function playUci(board, text) {
  const m = /^([a-h][1-8])([a-h][1-8])([qrbn])?$/.exec(text);
  if (!m) return null;
  let move;
  try {
    move = board.move({ from: m[1], to: m[2], promotion: m[3] });
  } catch {
    return null;
  }
  // chess.js lets a promotion letter stand on a move that promotes nothing.
  if (m[3] && !move.promotion) {
    board.undo();
    return null;
  }
  return move;
}

// Plays one game. white and black are Seats; opening { fen, moves }; settings
// { timeoutMs (start, isready), moveTimeoutMs (moves no clock bounds),
// adjudication, variant ('fischerandom' for Chess960) }. Resolves to the game record (see pgn.write) with
// forfeit { side, name, kind, tail } when an engine lost by a fault, or to
// { aborted: true } when the signal stopped it.
async function playGame({ white, black, opening, settings, signal }) {
  const Board = settings.variant === 'fischerandom' ? await chess960.load() : Chess;
  const board = new Board(opening.fen);
  const plies = [];
  const moves = [];
  for (const m of opening.moves) {
    const move = playUci(board, m);
    plies.push({ san: move.san, book: true });
    moves.push(m);
  }
  const seats = { w: white, b: black };
  const clocks = { w: new Clock(white.config.tc), b: new Clock(black.config.tc) };
  const adjudicator = new Adjudicator(settings.adjudication);
  const started = Date.now();
  const record = (end, termination, extra = {}) => ({
    fen: opening.fen,
    plies,
    result: end.result,
    reason: end.reason,
    termination,
    ms: Date.now() - started,
    ...extra,
  });
  // The side loses by a fault of its engine; its last lines go into the record.
  const forfeit = (side, what, kind, termination) => {
    const seat = seats[side];
    const tail = seat.engine ? seat.engine.tail.slice() : [];
    seat.drop();
    const reason = `${SIDE[side]} ${what}`;
    return record({ result: side === 'w' ? '0-1' : '1-0', reason }, termination, {
      forfeit: { side, name: seat.config.name, kind, reason, tail },
      notes: tail.length ? [`${seat.config.name}'s last lines: ${tail.join(' | ')}`] : [],
    });
  };

  for (const side of ['w', 'b']) {
    try {
      await seats[side].ready(settings.timeoutMs, signal);
    } catch (err) {
      if (err.kind === 'aborted') return { aborted: true };
      return forfeit(side, `fails to start: ${err.message}`, 'start', 'abandoned');
    }
  }

  const from = opening.fen === START ? 'position startpos' : `position fen ${opening.fen}`;
  for (;;) {
    const end = byRules(board);
    if (end) return record(end, 'normal');
    const side = board.turn();
    const other = side === 'w' ? 'b' : 'w';
    const seat = seats[side];
    const clock = clocks[side];
    const margin = seat.config.margin;
    const position = moves.length ? `${from} moves ${moves.join(' ')}` : from;
    const go = goCommand(clock, clocks[other], side === 'w');
    let reply;
    try {
      reply = await seat.engine.think(position, go, deadline(clock, margin, settings.moveTimeoutMs), signal);
    } catch (err) {
      if (err.kind === 'aborted') return { aborted: true };
      if (err.kind === 'timeout' && clock.timed) {
        clock.spend(err.ms, margin);
        return forfeit(side, 'loses on time', 'time', 'time forfeit');
      }
      if (err.kind === 'timeout') return forfeit(side, `does not move (${err.message})`, 'hang', 'time forfeit');
      return forfeit(side, `disconnects: the engine ${seat.engine.exitText()}`, 'crash', 'abandoned');
    }
    if (!clock.spend(reply.ms, margin)) return forfeit(side, 'loses on time', 'time', 'time forfeit');
    const number = board.moveNumber();
    const move = playUci(board, reply.move);
    if (!move) return forfeit(side, `makes an illegal move: ${reply.move || '(none)'}`, 'illegal', 'rules infraction');
    moves.push(uciOf(move));
    const info = reply.info;
    plies.push({ san: move.san, score: info ? info.score : null, depth: info ? info.depth : null, ms: reply.ms });
    const ruled = byRules(board);
    if (ruled) return record(ruled, 'normal');
    const adjudicated = adjudicator.update(side, number, info ? info.score : null);
    if (adjudicated) return record(adjudicated, 'adjudication');
  }
}

module.exports = { playGame, Seat, playUci };
