// The strong search's evaluation: material and piece squares tapered from
// the middle game to the endgame by the pieces left, mobility, pawn
// structure, passed pawns and king safety. Centipawns for the side to move.
#pragma once

#include "position/board.h"

int strong_eval(const position &pos);

// Whether the material on the board is a draw for the strong search: kings
// alone, a king and a minor piece against a king, or a king and two knights
// against a king, with nothing else.
bool strong_material_draw(const position &pos);

// The material of the middle game by piece type, for the search's exchange
// and pruning margins.
constexpr int strong_piece_value[7] = {0, 100, 320, 330, 500, 950, 20000};
