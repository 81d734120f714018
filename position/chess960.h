// The Chess960 start positions by their standard numbers, and the game's
// choice between Chess960 and the standard way of naming castling.
#pragma once

#include <string>

#include "position/board.h"

constexpr int CHESS960_POSITIONS = 960;
// The number of the standard start position.
constexpr int CHESS960_STANDARD = 518;

// The back rank of start position n (0 .. 959) from file a to file h, in
// upper-case letters: the light bishop, the dark bishop, the queen and the
// knights placed by the number's digits, then rook, king and rook on the
// three squares left.
std::string chess960_rank(int n);
// The FEN of a Double Fischer Random start: White's back rank numbered white,
// Black's black (the same number for a Chess960 start), all four rights, in
// Shredder-FEN's letters. Empty when a number is outside 0 .. 959.
std::string chess960_fen(int white, int black);

// Makes the position's game a Chess960 one (castling named as the king
// taking its rook) or a standard one, its castling rules kept.
void set_chess960(position &pos, bool on);
