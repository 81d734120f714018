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
    std::copy(from.castling, from.castling + 4, to.castling);
    std::copy(from.castle_right, from.castle_right + 64, to.castle_right);
    to.chess960 = from.chess960;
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

// The squares from a to b, both included, on one rank.
constexpr std::uint64_t span(int a, int b) {
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    std::uint64_t m = 0;
    for (int s = lo; s <= hi; s++) m |= std::uint64_t{1} << s;
    return m;
}

}  // namespace

// The landing squares follow the side (g and f, or c and d, on the king's
// rank); the squares to be clear are both pieces' ways less the two pieces.
void set_castling(position &pos, int k, int king_sq, int rook_sq, bool chess960) {
    castling_rule &r = pos.castling[k];
    const int rank = king_sq & 56;
    const bool king_side = (k & 1) == 0;
    r.king_from = king_sq;
    r.rook_from = rook_sq;
    r.king_to = rank + (king_side ? 6 : 2);
    r.rook_to = rank + (king_side ? 5 : 3);
    r.move_to = chess960 ? rook_sq : r.king_to;
    const std::uint64_t pieces = (std::uint64_t{1} << king_sq) | (std::uint64_t{1} << rook_sq);
    r.clear = (span(king_sq, r.king_to) | span(rook_sq, r.rook_to)) & ~pieces;
    r.path = span(king_sq, r.king_to) & ~(std::uint64_t{1} << king_sq);
    for (auto &right : pos.castle_right)
        if (right == castle_flag[k]) right = 0;
    pos.castle_right[rook_sq] = static_cast<std::uint8_t>(castle_flag[k]);
    pos.chess960 = chess960;
}

void standard_castling(position &pos, bool chess960) {
    for (auto &right : pos.castle_right) right = 0;
    set_castling(pos, CASTLE_WK, 4, 7, chess960);
    set_castling(pos, CASTLE_WQ, 4, 0, chess960);
    set_castling(pos, CASTLE_BK, 60, 63, chess960);
    set_castling(pos, CASTLE_BQ, 60, 56, chess960);
}

// Empties the board and puts up the pieces of the initial position, with the
// standard game's castling.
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
    standard_castling(pos);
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
