// Static exchange: what a capture wins once every piece that attacks its
// square has joined in, least valuable first.
#pragma once

#include "position/board.h"

// The material the side to move gains by playing m and the exchange on its
// square that follows, in strong_piece_value units: every capture of the
// exchange is listed, then each side keeps to the captures that gain it
// something and stops before one that would lose.
int see(const position &pos, const move_entry &m);
// Whether see(m) >= threshold: at once when the victim less the capturing
// piece already reaches the threshold (whatever follows, the capture keeps
// that much); otherwise through see's whole exchange.
bool see_at_least(const position &pos, const move_entry &m, int threshold);
