// A game record that begins again when it is full, so that a game of any length goes on.
#pragma once

#include "position/board.h"

// The most plies a record begun again keeps before its current position:
// the whole fifty-move window and a little more, for the repetition test.
constexpr int RECORD_KEPT_MAX = 128;

// The plies a full record keeps when it begins again: those since the last
// capture or pawn move, at most RECORD_KEPT_MAX (and no more than it holds).
int plies_to_keep(const position &pos);

// Begins the record again from the position `keep` plies back (held within
// the record), near its start: that position becomes the base, which cannot
// be taken back, and the plies after it up to the current position stay as
// they were, for undo and the repetition test. Nothing before the base counts
// as a repetition any more. The half-move counts are held within
// FEN_HALFMOVE_MAX. The board and the move stack are not touched.
void rebase_record(position &pos, int keep);
