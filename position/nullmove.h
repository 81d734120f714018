// Passing the turn, for searches that ask what the opponent could do if the
// side to move did nothing.
#pragma once

#include "position/board.h"

// Pushes a record entry with the same placement and the other side to move
// (the side to move must not be in check). Its captured field holds KING,
// which no real move takes: the key differs from the same placement reached
// by a move, and a repetition is never counted across it. The half-move count
// goes on by one, as after a quiet move.
void make_null_move(position &pos);
// Takes the passed turn back.
void undo_null_move(position &pos);
