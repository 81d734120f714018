// Positions set up from FEN text, and the new record a set-up position starts.
#pragma once

// Sets up the position of FEN text (placement, side, castling, en passant,
// and the two optional clocks). Returns 1 on success; 0 when the text is
// refused, which changes nothing, with *reason (when given) a few words on
// why: fields missing, a placement that is not eight ranks of eight squares,
// or a position that cannot be played (setup_fault). Castling rights and an
// en-passant target the position cannot have are dropped. Any full-move
// number is taken: the record index stored stays within the first half of
// the record, and the half-move count within 0 .. FEN_HALFMOVE_MAX.
int setup_fen(const char *fen, const char **reason = nullptr);
// The largest half-move count a set-up position keeps, ten times the hundred that draw.
constexpr int FEN_HALFMOVE_MAX = 1000;

// The pieces on the board and the kings' squares, kept to be put back.
struct saved_placement {
    int board[64][2];
    int king_pos[2];
};
saved_placement save_placement();
// Puts the saved pieces back (the occupancy follows) and the kings' squares.
void restore_placement(const saved_placement &s);
// Empties the board and puts up the pieces of placed ([square][colour]).
void put_pieces(const int placed[64][2]);

// Takes every piece off the board.
void clear_board();
// Sets each colour's king_pos from the board; with several kings the highest
// square counts, and a colour without one keeps its old square.
void find_kings();
// Makes the current entry the base of a new record with these flags and
// half-move count (the check flag follows the board; the kings are found on
// it): nothing before it can be taken back or counts as a repetition.
void begin_record(int flags, int halfmove = 0);
