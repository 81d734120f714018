// Move text: writing moves, screening words, and playing typed moves.
#pragma once

#include "position/board.h"

// Writes the four-character text of m (from square, to square) and a NUL into buf.
void move_to_str(char *buf, const move_entry *m);
// The longest move text with its promotion letter, terminator included.
constexpr int MOVE_TEXT_SIZE = 6;
// Writes the text of m as protocols write moves: from square, to square, and
// for a promotion its piece's letter (e7e8q, a2a1n). buf holds MOVE_TEXT_SIZE.
void move_text(char *buf, const move_entry &m);
// 1 if the upper-cased text has the shape of a move, else 0.
int looks_good(const char *text);
// looks_good for words typed at the console: also 1 for 0-0, 0-0-0 and a
// promotion written with '=' (E8=Q, BXA8=N).
int looks_good_typed(const char *text);
// Plays the move the text names for the side to move: 1 if played, else 0.
// Letter case does not matter, but for one thing: text starting with a
// lower-case b that names no playable bishop move is read as the b-pawn's
// (bxc3, bxa8=n). Refuses every move once the game has reached MAX_GAME_PLY.
int do_move(const char *text);
