// The computer's turn at the console and under the xboard protocol.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "search/report.h"
#include "search/timectl.h"

// The longest line a turn reads while it thinks (the console's and xboard's).
constexpr int TURN_LINE_SIZE = 200;

// The first two moves of the line of the search's last proved iteration (the
// strong search's lines only): its move, and the reply it expects.
struct expected_line {
    bool have_move = false, have_reply = false;
    move_entry move{}, reply{};
};

// The reply to ponder on, expected in the position (its key and record
// index) that the engine's last move from a search left.
struct ponder_plan {
    bool have = false;
    move_entry reply{};
    std::uint64_t key = 0;
    int ply = -1;
};

struct ponder_run;

// What the computer's turns keep from one to the next, which the loop of
// turns owns: a line read while thinking that stopped the search, run once
// it has ended; the line of the last search and the reply to ponder on; the
// ponder search under way; the position the analysis last thought through
// to its end (its key and ply).
struct turn_state {
    char pending_line[TURN_LINE_SIZE] = {};
    bool line_pending = false;
    expected_line last_line;
    ponder_plan planned;
    ponder_run *pondering = nullptr;
    std::uint64_t analysed_key = 0;
    int analysed_ply = -1;
};

// Plays the computer's turn within its clock; returns 1 when the turn is to
// be charged (0: no move was played).
int computer_turn(turn_state &t);

// The search's part of the turn within these limits: thinking lines, input
// read while thinking, and the move announced and played. Nonzero when the
// turn is over (a move was played, or a line read while thinking ended it);
// 0 when no move was played.
int search_turn(turn_state &t, int depth_limit, const move_limits &limits = no_limits);

// The opponent's turn under xboard with pondering on (HARD, the strong
// search): the engine plays the reply that its last move expects on the game
// and thinks about it without a limit, reading input as it thinks. The
// expected move makes that search the engine's timed search of its move; any
// other move or a command that changes the game stops it, and the reply is
// taken back before the line runs. False, with nothing read, when the engine
// does not ponder now.
bool ponder_turn(turn_state &t);

// Prints an iteration's thinking line, when thinking is posted.
void print_thinking(const iteration_report &r);

// One search of xboard's analysis: the position thought about without a
// limit and without a move, until a line changes it or ends the analysis;
// a position already thought through waits for the next line instead.
void analysis_turn(turn_state &t);
