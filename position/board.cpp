#include "position/board.h"

#include "position/rays.h"
#include "position/unmake.h"

int board[64][2];
int king_pos[2];
// Entry 0 and the placeholder move are valid before the first NEW, so that
// commands given as program arguments find a harmless, empty game.
hist_entry hist[HIST_SIZE] = {{0, 0, EMPTY, 31, 0, 0, 0, 0, do_nothing}};
int move_num = 0;
move_entry move_list[MOVE_LIST_SIZE] = {{0, 0, do_not_move}};
int list_end = 2;

// Nothing to take back.
void do_nothing() {}

namespace {

// Puts a piece of colour c on the empty square sq.
inline void put_piece(int sq, int c, int type) {
    board[sq][c] = type;
    drop_piece(sq, c);
}

}  // namespace

// Empties the board and puts up the pieces of the initial position.
void init_board() {
    for (auto &sq : board) sq[BLACK] = sq[WHITE] = EMPTY;
    for (int f = 0; f < 8; f++) {
        put_piece(f, WHITE, starting_order[f]);
        put_piece(8 + f, WHITE, PAWN);
        put_piece(48 + f, BLACK, PAWN);
        put_piece(56 + f, BLACK, starting_order[f]);
    }
    king_pos[WHITE] = 4;
    king_pos[BLACK] = 60;
}

// NEW's position steps: geometry, initial position, empty record and move stack.
void reset_game() {
    fill_dir_offset();
    init_tables();
    init_board();
    move_num = 0;
    hist[0].flags = 31;
    hist[0].to = 0;
    hist[0].from = 0;
    hist[0].halfmove = 0;
    hist[0].undo = do_nothing;
    move_list[0] = {0, 0, do_not_move};
    list_end = 2;
}
