#include "xboard/edit.h"

#include <cstdio>

#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/rays.h"
#include "position/soundness.h"
#include "search/report.h"
#include "session/commands.h"
#include "session/input.h"

namespace {
constexpr char piece_letters[] = " PNBRQK";

// The square named by the second and third characters of the line, or -1.
int square_operand(const char *line) {
    if (line[0] == 0 || line[1] < 'A' || line[1] > 'H') return -1;
    if (line[2] < '1' || line[2] > '8') return -1;
    return (line[1] - 'A') + 8 * (line[2] - '1');
}

// Takes whatever stands on sq off the board.
void clear_square(int sq) {
    for (int c : {WHITE, BLACK})
        if (board[sq][c] != EMPTY) {
            lift_piece(game, sq, c);
            board[sq][c] = EMPTY;
        }
}

// The piece type of a placement letter, or EMPTY.
int piece_of(char letter) {
    for (int p = PAWN; p <= KING; p++)
        if (piece_letters[p] == letter) return p;
    return EMPTY;
}

// Derives kings, rights and check from the placement and makes the current
// entry the base of a new record; a position that cannot be played is
// refused, and the pieces from before the edit come back.
void finish_edit(const saved_placement &before) {
    if (setup_fault(game, side_to_move(game))) {
        restore_placement(game, before);
        std::printf("tellusererror Illegal position\n");
        return;
    }
    int flags = hist[move_num].flags & FLAG_WHITE;
    // Each colour has its one king here.
    const bool white_home = board[4][WHITE] == KING;
    const bool black_home = board[60][BLACK] == KING;
    if (white_home && board[7][WHITE] == ROOK) flags |= FLAG_WK;
    if (white_home && board[0][WHITE] == ROOK) flags |= FLAG_WQ;
    if (black_home && board[63][BLACK] == ROOK) flags |= FLAG_BK;
    if (black_home && board[56][BLACK] == ROOK) flags |= FLAG_BQ;
    // The rights above are the standard squares' (those of an earlier
    // Chess960 set-up no longer hold).
    standard_castling(game, game.chess960);
    begin_record(game, flags);
    forget_resignation();
}
}  // namespace

// Reads edit sub-commands until "." (or the end of input, which keeps the
// pieces placed so far and nothing else).
void xb_edit(const char *) {
    const saved_placement before = save_placement(game);
    int colour = WHITE;
    char line[200];
    for (;;) {
        if (!read_input_line(line, sizeof line)) return;
        upper_case(line);
        const int sq = square_operand(line);
        switch (line[0]) {
        case '#': clear_board(game); break;
        case 'C': colour = 1 - colour; break;
        case '.': finish_edit(before); return;
        case 'X':
            if (sq >= 0) clear_square(sq);
            break;
        default:
            if (const int p = piece_of(line[0]); p != EMPTY && sq >= 0) {
                clear_square(sq);
                board[sq][colour] = p;
                drop_piece(game, sq, colour);
            }
            break;
        }
    }
}
