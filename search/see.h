// Static exchange: what a capture wins once every piece that attacks its
// square has joined in, least valuable first.
#pragma once

#include "position/board.h"

// The material the side to move gains by playing m and the exchange on its
// square that follows, in strong_piece_value units (the side that would lose
// by going on stops).
int see(const position &pos, const move_entry &m);
// Whether see(m) >= threshold, stopping as soon as the answer is known.
bool see_at_least(const position &pos, const move_entry &m, int threshold);
