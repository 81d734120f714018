#include "position/board.h"

#include <algorithm>
#include <cstring>

#include "position/rays.h"
#include "position/unmake.h"

// Nothing to take back.
void do_nothing(position &) {}

void copy_position(position &to, const position &from) {
    std::memcpy(to.board, from.board, sizeof from.board);
    to.occupied[BLACK] = from.occupied[BLACK];
    to.occupied[WHITE] = from.occupied[WHITE];
    to.king_pos[BLACK] = from.king_pos[BLACK];
    to.king_pos[WHITE] = from.king_pos[WHITE];
    to.move_num = from.move_num;
    to.list_end = from.list_end;
    std::copy(from.hist, from.hist + from.move_num + 1, to.hist);
    std::copy(from.move_list, from.move_list + from.list_end, to.move_list);
}

namespace {

// Puts a piece of colour c on the empty square sq.
inline void put_piece(position &pos, int sq, int c, int type) {
    pos.board[sq][c] = type;
    drop_piece(pos, sq, c);
}

}  // namespace

// Empties the board and puts up the pieces of the initial position.
void init_board(position &pos) {
    for (auto &sq : pos.board) sq[BLACK] = sq[WHITE] = EMPTY;
    for (int f = 0; f < 8; f++) {
        put_piece(pos, f, WHITE, starting_order[f]);
        put_piece(pos, 8 + f, WHITE, PAWN);
        put_piece(pos, 48 + f, BLACK, PAWN);
        put_piece(pos, 56 + f, BLACK, starting_order[f]);
    }
    pos.king_pos[WHITE] = 4;
    pos.king_pos[BLACK] = 60;
}

// NEW's position steps: geometry, initial position, empty record and move stack.
void reset_game(position &pos) {
    fill_dir_offset();
    init_tables(pos);
    init_board(pos);
    pos.move_num = 0;
    pos.hist[0].flags = 31;
    pos.hist[0].to = 0;
    pos.hist[0].from = 0;
    pos.hist[0].halfmove = 0;
    pos.hist[0].undo = do_nothing;
    pos.move_list[0] = {0, 0, do_not_move};
    pos.list_end = 2;
}
