#include "position/board.h"

#include "position/rays.h"
#include "position/unmake.h"

int board[64][2];
int king_pos[2];
// Entry 0 and the placeholder move are valid before the first NEW, so that
// commands given as program arguments find a harmless, empty game.
hist_entry hist[HIST_SIZE] = {{0, 0, EMPTY, 31, 0, 0, 0, do_nothing}};
int move_num = 0;
move_entry move_list[MOVE_LIST_SIZE] = {{0, 0, do_not_move}};
int list_end = 2;

void do_nothing() {}

void init_board() {
    for (auto &sq : board) sq[BLACK] = sq[WHITE] = EMPTY;
    for (int f = 0; f < 8; f++) {
        board[f][WHITE] = starting_order[f];
        drop_piece(f, WHITE);
        board[8 + f][WHITE] = PAWN;
        drop_piece(8 + f, WHITE);
        board[48 + f][BLACK] = PAWN;
        drop_piece(48 + f, BLACK);
        board[56 + f][BLACK] = starting_order[f];
        drop_piece(56 + f, BLACK);
    }
    king_pos[WHITE] = 4;
    king_pos[BLACK] = 60;
}
