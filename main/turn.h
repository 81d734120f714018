// The computer's turn at the console and under the xboard protocol.
#pragma once

#include "search/report.h"
#include "search/timectl.h"

// Plays the computer's turn within its clock; returns 1 when the turn is to
// be charged (0: no move was played).
int computer_turn();

// The search's part of the turn within these limits: thinking lines, input
// read while thinking, and the move announced and played. Nonzero when the
// turn is over (a move was played, or a line read while thinking ended it);
// 0 when no move was played.
int search_turn(int depth_limit, const move_limits &limits = no_limits);

// The opponent's turn under xboard with pondering on (HARD, the strong
// search): the engine plays the reply that its last move expects on the game
// and thinks about it without a limit, reading input as it thinks. The
// expected move makes that search the engine's timed search of its move; any
// other move or a command that changes the game stops it, and the reply is
// taken back before the line runs. False, with nothing read, when the engine
// does not ponder now.
bool ponder_turn();

// Prints an iteration's thinking line, when thinking is posted.
void print_thinking(const iteration_report &r);

// One search of xboard's analysis: the position thought about without a
// limit and without a move, until a line changes it or ends the analysis;
// a position already thought through waits for the next line instead.
void analysis_turn();
