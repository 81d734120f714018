#include "position/movegen.h"

#include "position/makemove.h"
#include "position/rays.h"
#include "position/unmake.h"

namespace {

// The four promotion entries, queen first.
inline void add_promotions(move_entry *&p, int from, int to) {
    add_move(p, from, to, pawn_to_queen);
    add_move(p, from, to, pawn_to_rook);
    add_move(p, from, to, pawn_to_bishop);
    add_move(p, from, to, pawn_to_knight);
}

// A slider's moves along the given directions: the empty squares, then an enemy piece if one ends the line.
inline void gen_slides(position &pos, int sq, const int *dirs, int count, make_fn make) {
    const int c = side_to_move(pos);
    const std::uint64_t all = pos.occupied[BLACK] | pos.occupied[WHITE];
    move_entry *p = pos.move_list + pos.list_end;
    for (int i = 0; i < count; i++) {
        const int d = dirs[i];
        // The empty squares up to the nearest piece, and that piece's square when it is an enemy's alone.
        const std::uint64_t m = ray_mask[sq][d] & all;
        int n = ray_edge[sq][d];
        if (m) {
            const int t = nearest_on_ray(m, d);
            n = line_steps[sq][t] - ((pos.occupied[c] & square_bit(t)) != 0);
        }
        const int step = ray_step[d];
        for (int t = sq + step; n > 0; n--, t += step) add_move(p, sq, t, make);
    }
    pos.list_end = static_cast<int>(p - pos.move_list);
}

constexpr int queen_dirs[8] = {EAST, NORTH_EAST, NORTH, NORTH_WEST, SOUTH_EAST, SOUTH, SOUTH_WEST, WEST};
constexpr int rook_dirs[4] = {NORTH, SOUTH, EAST, WEST};
constexpr int bishop_dirs[4] = {NORTH_EAST, SOUTH_WEST, SOUTH_EAST, NORTH_WEST};

// A pawn's moves. fwd is +8 or -8; the pawn promotes from promo_rank, jumps from
// jump_rank, and on last_rank (only a set-up position puts it there) it has none.
template <int c>
inline void gen_pawn(position &pos, int sq) {
    constexpr int o = 1 - c;
    constexpr int fwd = c == WHITE ? 8 : -8;
    constexpr int promo_rank = c == WHITE ? 6 : 1, jump_rank = c == WHITE ? 1 : 6, last_rank = c == WHITE ? 7 : 0;
    // Captures towards the higher file, then the lower one.
    constexpr int hi_dir = c == WHITE ? NORTH_EAST : SOUTH_EAST, lo_dir = c == WHITE ? NORTH_WEST : SOUTH_WEST;
    constexpr int hi = fwd + 1, lo = fwd - 1;
    const int r = sq >> 3;
    if (r == last_rank) return;
    move_entry *p = pos.move_list + pos.list_end;
    const int ahead = sq + fwd;
    const bool ahead_free = pos.board[ahead][BLACK] == EMPTY && pos.board[ahead][WHITE] == EMPTY;
    if (r == promo_rank) {
        if (ahead_free) add_promotions(p, sq, ahead);
        if (to_edge[sq][hi_dir] && pos.board[sq + hi][o] != EMPTY) add_promotions(p, sq, sq + hi);
        if (to_edge[sq][lo_dir] && pos.board[sq + lo][o] != EMPTY) add_promotions(p, sq, sq + lo);
    } else {
        if (ahead_free) {
            add_move(p, sq, ahead, normal_move);
            const int jump = ahead + fwd;
            if (r == jump_rank && pos.board[jump][BLACK] == EMPTY && pos.board[jump][WHITE] == EMPTY)
                add_move(p, sq, jump, pawn_jump);
        }
        if (to_edge[sq][hi_dir] && pos.board[sq + hi][o] != EMPTY) add_move(p, sq, sq + hi, normal_move);
        if (to_edge[sq][lo_dir] && pos.board[sq + lo][o] != EMPTY) add_move(p, sq, sq + lo, normal_move);
        // En passant beside the pawn that has just jumped. That it is an enemy
        // pawn is true in play; the protocol's WHITE and BLACK can flip the
        // side to move afterwards, and the capture must not lift a piece that is not there.
        const hist_entry &cur = pos.hist[pos.move_num];
        if (cur.flags & FLAG_JUMP) {
            const int j = cur.jump_to;
            if (inverse_dir[sq][j] >= 0 && (sq - j == 1 || j - sq == 1) && pos.board[j][o] == PAWN)
                add_move(p, sq, j + fwd, c == WHITE ? wh_en_passant : bl_en_passant);
        }
    }
    pos.list_end = static_cast<int>(p - pos.move_list);
}

// A king's steps, then castling, king side first. A castling's king must
// stand on its rule's square (a set-up position may hold a second king elsewhere).
template <int c>
inline void gen_king(position &pos, int sq) {
    move_entry *p = pos.move_list + pos.list_end;
    for (int d = 0; d < 8; d++) {
        const int t = sq + dir_offset[d][1];
        if (to_edge[sq][d] && pos.board[t][c] == EMPTY) add_move(p, sq, t, king_move);
    }
    const int flags = pos.hist[pos.move_num].flags;
    constexpr int k_side = c == WHITE ? CASTLE_WK : CASTLE_BK, q_side = k_side + 1;
    if ((flags & (castle_flag[k_side] | castle_flag[q_side])) && !(flags & FLAG_CHECK)) {
        const std::uint64_t all = pos.occupied[BLACK] | pos.occupied[WHITE];
        const castling_rule &k = pos.castling[k_side], &q = pos.castling[q_side];
        if ((flags & castle_flag[k_side]) && sq == k.king_from && !(all & k.clear))
            add_move(p, sq, k.move_to, c == WHITE ? wk_castle : bk_castle);
        if ((flags & castle_flag[q_side]) && sq == q.king_from && !(all & q.clear))
            add_move(p, sq, q.move_to, c == WHITE ? wq_castle : bq_castle);
    }
    pos.list_end = static_cast<int>(p - pos.move_list);
}

}  // namespace

// The generator of the walk's squares that hold no piece of the side to move.
void empty(position &, int) {}

// A White pawn's moves.
void gen_wh_pawn(position &pos, int sq) { gen_pawn<WHITE>(pos, sq); }
// A Black pawn's moves.
void gen_bl_pawn(position &pos, int sq) { gen_pawn<BLACK>(pos, sq); }

// A knight's jumps onto squares without a piece of its own colour.
void gen_knight(position &pos, int sq) {
    const int c = side_to_move(pos);
    move_entry *p = pos.move_list + pos.list_end;
    for (int d = 8; d < 16; d++) {
        const int t = sq + dir_offset[d][1];
        if (to_edge[sq][d] && pos.board[t][c] == EMPTY) add_move(p, sq, t, normal_move);
    }
    pos.list_end = static_cast<int>(p - pos.move_list);
}

// A bishop's moves: north-east, south-west, south-east, north-west.
void gen_bishop(position &pos, int sq) { gen_slides(pos, sq, bishop_dirs, 4, normal_move); }
// A rook's moves: north, south, east, west.
void gen_rook(position &pos, int sq) { gen_slides(pos, sq, rook_dirs, 4, rook_move); }
// A queen's moves along all eight rays, east first.
void gen_queen(position &pos, int sq) { gen_slides(pos, sq, queen_dirs, 8, normal_move); }
// The White king's moves.
void gen_wh_king(position &pos, int sq) { gen_king<WHITE>(pos, sq); }
// The Black king's moves.
void gen_bl_king(position &pos, int sq) { gen_king<BLACK>(pos, sq); }

// Runs the generator of every piece of the side to move, in ascending square
// order: the piece walk without its empty a-file squares, whose generator adds nothing.
void gen_moves(position &pos) {
    const int c = side_to_move(pos);
    for (int base = 0; base < 64; base += SET_WORD_BITS)
        for (set_word w = set_word_at(pos.occupied[c], base); w; w &= w - 1) {
            const int sq = base + std::countr_zero(w);
            gen_table[pos.board[sq][c] * 2 + c](pos, sq);
        }
}

// Tries the generated moves in order until one is legal, taking it back at once.
int has_legal_move(position &pos) {
    // A position at the record's end has no room to try a move in.
    if (pos.move_num >= PLY_LIMIT || !move_list_has_room(pos)) return 0;
    const int start = pos.list_end;
    gen_moves(pos);
    int legal = 0;
    for (int i = start; i < pos.list_end; i++)
        if (pos.move_list[i].make(pos, &pos.move_list[i])) {
            undo_move(pos);
            legal = 1;
            break;
        }
    pos.list_end = start;
    return legal;
}
