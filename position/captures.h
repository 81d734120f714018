// The moves that change material: captures and promotions to a queen, for
// the searches that look only at those beyond their horizon.
#pragma once

#include "position/board.h"

// Appends at list_end every pseudo-legal capture of the side to move
// (en passant included) and every promotion to a queen, with the same make
// functions gen_moves gives them; a pawn that takes on the last rank becomes
// a queen only.
void gen_captures(position &pos);
