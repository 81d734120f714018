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
// move_text, but a castling as O-O or O-O-O (the text xboard reads in Chess960).
void castling_or_move_text(char *buf, const move_entry &m);
// 1 if the upper-cased text has the shape of a move, else 0.
int looks_good(const char *text);
// looks_good for words typed at the console: also 1 for 0-0, 0-0-0 and a
// promotion written with '=' (E8=Q, BXA8=N).
int looks_good_typed(const char *text);
// The forms of move text find_move accepts. coordinate: the protocols'
// lower-case text, from and to squares and a promotion letter (e2e4, e7e8q;
// e7e8 is the queen's). typed: what people type at the console and xboard
// sends, in any letter case: coordinates, algebraic (Nf3, exd5, R1a3),
// castling (O-O, 0-0-0) and promotions with or without '=' (e8=Q), of which
// only the first ten characters count, up to a line end.
enum class move_forms { coordinate, typed };
// Finds the legal move of the side to move that the text names, in *out: the
// first generated move it names decides (an ambiguous text whose first move
// is illegal names none). Under typed, text starting with a lower-case b
// that names no legal bishop move is read as the b-pawn's (bxc3, bxa8=n).
// False when the text names no legal move, or once the game has reached
// MAX_GAME_PLY. The position is left as it was.
bool find_move(position &pos, const char *text, move_forms forms, move_entry *out);
// Plays the move find_move reads from typed text: 1 if played, else 0.
int do_move(position &pos, const char *text);
