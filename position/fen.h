// Positions set up from FEN text, and the new record a set-up position starts.
#pragma once

#include "position/board.h"

// Sets up the position of FEN text (placement, side, castling, en passant,
// and the two optional clocks). Returns 1 on success; 0 when the text is
// refused, which changes nothing, with *reason (when given) a few words on
// why: fields missing, a placement that is not eight ranks of eight squares,
// or a position that cannot be played (setup_fault). Castling rights and an
// en-passant target the position cannot have are dropped. Any full-move
// number is taken: the record index stored stays within the first half of
// the record, and the half-move count within 0 .. FEN_HALFMOVE_MAX. The
// castling field may be X-FEN's (KQkq, or a rook's file letter where K or Q
// would name another rook) or Shredder-FEN's (the rooks' file letters,
// HAha); a chess960 game takes its king and rooks anywhere on their back
// rank and names castling as the king taking its rook.
int setup_fen(position &pos, const char *fen, const char **reason = nullptr, bool chess960 = false);
// The largest half-move count a set-up position keeps, ten times the hundred that draw.
constexpr int FEN_HALFMOVE_MAX = 1000;

// Why setup_game stopped: it did all it was given, the FEN was refused (the
// position there was stays), or a move was illegal.
enum class setup_stop { done, refused, illegal_move };
struct game_setup_result {
    setup_stop stop = setup_stop::done;
    const char *reason = nullptr;  // why the FEN was refused
    int played = 0;                // the moves played; moves[played] is where it stopped
};
// Sets up a game: the start position (fen null) or the FEN's, then the
// coordinate moves in order; the moves before an illegal one stand. A game
// longer than the record is played to its end: whenever a move would leave
// no room for a search beyond it (at MAX_GAME_PLY - 1 plies), the record
// begins again a few plies back (rebase_record, keeping plies_to_keep).
// chess960 as for setup_fen.
game_setup_result setup_game(position &pos, const char *fen, const char *const *moves, int count,
                             bool chess960 = false);

// The pieces on the board and the kings' squares, kept to be put back.
struct saved_placement {
    int board[64][2];
    int king_pos[2];
};
saved_placement save_placement(const position &pos);
// Puts the saved pieces back (the occupancy follows) and the kings' squares.
void restore_placement(position &pos, const saved_placement &s);
// Empties the board and puts up the pieces of placed ([square][colour]).
void put_pieces(position &pos, const int placed[64][2]);

// Takes every piece off the board.
void clear_board(position &pos);
// Sets each colour's king_pos from the board; with several kings the highest
// square counts, and a colour without one keeps its old square.
void find_kings(position &pos);
// Makes the current entry the base of a new record with these flags and
// half-move count (the check flag follows the board; the kings are found on
// it): nothing before it can be taken back or counts as a repetition.
void begin_record(position &pos, int flags, int halfmove = 0);
