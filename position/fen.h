// Positions set up from FEN text, and the new record a set-up position starts.
#pragma once

// Sets up the position of FEN text (placement, side, castling, en passant,
// and the two optional clocks). Returns 1 on success; 0 when the text is
// refused, which changes nothing. Any full-move number is taken: the record
// index stored stays within the first half of the record, and the half-move
// count within 0 .. FEN_HALFMOVE_MAX.
int setup_fen(const char *fen);
// The largest half-move count a set-up position keeps, ten times the hundred that draw.
constexpr int FEN_HALFMOVE_MAX = 1000;

// Takes every piece off the board.
void clear_board();
// Sets each colour's king_pos from the board; with several kings the highest
// square counts, and a colour without one keeps its old square.
void find_kings();
// Makes the current entry the base of a new record with these flags and
// half-move count (the check flag follows the board; the kings are found on
// it): nothing before it can be taken back or counts as a repetition.
void begin_record(int flags, int halfmove = 0);
