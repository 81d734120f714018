// Prints the principal variation by following the table's best moves.
#pragma once

#include "position/board.h"
#include "position/game.h"

void print_pv();

// The line of stored best moves from the current position, as print_pv walks
// it: up to max moves into out, and its length returned. The first *played of
// them were played in turn (the last one need not be: the placeholder of a
// finished position, a third occurrence, or a move of a colliding key). The
// position is as before.
int stored_line(move_entry *out, int max, int *played);
