// The strong search's evaluation: material and piece squares tapered from
// the middle game to the endgame by the pieces left, mobility, pawn
// structure, passed pawns and king safety. Centipawns for the side to move.
#pragma once

#include "eval/strong_weights.h"
#include "position/board.h"

int strong_eval(const position &pos);

// How the evaluation of a position depends on the weights (the tuner's view):
// the times each weight of strong_weights counts, White's minus Black's, and
// the part that is not linear in them, frozen at its value. The evaluation is
//   sign * (mg * phase + eg * (24 - phase)) / 24 / scale + STRONG_TEMPO
// where mg (eg) is the sum of coefficient times weight plus the frozen part,
// sign is side_to_move, and a scale of 0 makes the score 0.
struct strong_trace {
    int coefficient[STRONG_WEIGHT_COUNT];
    int frozen_mg, frozen_eg;
    int phase;         // 0 (endgame) .. 24 (middle game)
    int scale;         // 1, STRONG_OPPOSITE_BISHOPS_DIVISOR, STRONG_DRAWISH_DIVISOR or 0 (no win)
    int side_to_move;  // 1 for White, -1 for Black
};
// strong_eval of the position, filling its trace.
int strong_eval_trace(const position &pos, strong_trace &trace);

// Whether the material on the board is a draw for the strong search: kings
// alone, a king and a minor piece against a king, or a king and two knights
// against a king, with nothing else.
bool strong_material_draw(const position &pos);

// The material of the middle game by piece type, for the search's exchange
// and pruning margins.
constexpr int strong_piece_value[7] = {0, 100, 320, 330, 500, 950, 20000};
