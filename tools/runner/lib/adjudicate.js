'use strict';
// How a game ends: by the rules (judged by chess.js on the runner's own
// board), or by adjudication on the engines' scores or the game's length.
const { scoreValue } = require('./uci');

const SIDE = { w: 'White', b: 'Black' };

// The game's end by the rules in the position on the board, or null:
// { result, reason } with the reason in the words of the game's last comment.
// A mate on the hundredth half-move is a mate, not a draw by the fifty-move rule.
function byRules(board) {
  const mover = board.turn();
  if (board.isCheckmate()) {
    return mover === 'w' ? { result: '0-1', reason: 'Black mates' } : { result: '1-0', reason: 'White mates' };
  }
  if (board.isStalemate()) return { result: '1/2-1/2', reason: 'Draw by stalemate' };
  if (board.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'Draw by insufficient mating material' };
  if (board.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'Draw by 3-fold repetition' };
  if (board.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: 'Draw by fifty moves rule' };
  return null;
}

// Adjudication by score, watched move by move:
//   resign { movecount, score, movenumber, twosided }: a side whose own score
//     has been at or below -score centipawns for movecount moves in a row
//     (from move number movenumber on) loses; with twosided its opponent's
//     score must have been at or above +score for as many of its moves too;
//   draw { movenumber, movecount, score }: from move number movenumber on,
//     when both sides' scores have stayed within +-score for movecount moves
//     each (2 movecount plies in a row), the game is drawn;
//   maxmoves: the game is drawn when this many full moves have been played.
// A move without a score (a book move, an engine that reports none) breaks
// every run.
class Adjudicator {
  constructor({ resign = null, draw = null, maxmoves = 0 } = {}) {
    this.resign = resign;
    this.draw = draw;
    this.maxmoves = maxmoves;
    this.losing = { w: 0, b: 0 };
    this.winning = { w: 0, b: 0 };
    this.quiet = 0;
  }

  // After side ('w' or 'b') played move number moveNumber with the score
  // (from its own side, { cp } or { mate }, or null): the adjudicated end, or null.
  update(side, moveNumber, score) {
    const v = scoreValue(score);
    const other = side === 'w' ? 'b' : 'w';
    if (this.resign) {
      const r = this.resign;
      const from = moveNumber >= (r.movenumber || 0);
      this.losing[side] = v !== null && from && v <= -r.score ? this.losing[side] + 1 : 0;
      this.winning[side] = v !== null && from && v >= r.score ? this.winning[side] + 1 : 0;
      if (v === null) this.losing[other] = this.winning[other] = 0;
      for (const loser of [side, other]) {
        const winner = loser === 'w' ? 'b' : 'w';
        if (this.losing[loser] >= r.movecount && (!r.twosided || this.winning[winner] >= r.movecount)) {
          return {
            result: winner === 'w' ? '1-0' : '0-1',
            reason: `${SIDE[winner]} wins by adjudication`,
            adjudicated: true,
          };
        }
      }
    }
    if (this.draw) {
      const d = this.draw;
      this.quiet = v !== null && Math.abs(v) <= d.score ? this.quiet + 1 : 0;
      if (this.quiet >= 2 * d.movecount && moveNumber >= (d.movenumber || 0)) {
        return { result: '1/2-1/2', reason: 'Draw by adjudication', adjudicated: true };
      }
    }
    if (this.maxmoves && side === 'b' && moveNumber >= this.maxmoves) {
      return { result: '1/2-1/2', reason: `Draw by adjudication: ${this.maxmoves} moves`, adjudicated: true };
    }
    return null;
  }
}

module.exports = { byRules, Adjudicator, SIDE };
