/*
 * Walks the side to move's pieces square by square, masks each attack set with the enemy occupancy
 * and appends the hits to the move list. Pawns take a separate path that adds queen promotions and
 * en passant. Nothing is played here: legality is tested when a move's make function runs.
 */
#include "position/captures.h"

#include "position/attack_sets.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"

namespace {

// The make function gen_moves gives a piece of type p for a move that is no
// promotion, castling or pawn jump.
inline make_fn plain_make(int p) { return p == ROOK ? rook_move : p == KING ? king_move : normal_move; }

template <int c>
void gen_pawn_captures(position &pos, move_entry *&p, int sq, std::uint64_t enemies, std::uint64_t all) {
    constexpr int fwd = c == WHITE ? 8 : -8;
    constexpr int promo_rank = c == WHITE ? 6 : 1, last_rank = c == WHITE ? 7 : 0;
    const int r = sq >> 3;
    if (r == last_rank) return;
    const make_fn make = r == promo_rank ? pawn_to_queen : normal_move;
    for (std::uint64_t m = pawn_attacks(c, sq) & enemies; m; m &= m - 1) add_move(p, sq, lowest_square(m), make);
    // A push needs the square ahead free of both colours: from e7 (52), square 60 must be clear in
    // all.
    if (r == promo_rank && !(all & square_bit(sq + fwd))) add_move(p, sq, sq + fwd, pawn_to_queen);
    // En passant beside the pawn that has just jumped, as gen_moves finds it.
    const hist_entry &cur = pos.hist[pos.move_num];
    // jump_to is set only along with FLAG_JUMP, so the flag must be tested before it is read.
    if (r != promo_rank && (cur.flags & FLAG_JUMP)) {
        const int j = cur.jump_to;
        // A difference of one also fits h4 and a5 (31 and 32), which are not neighbours. White on
        // 36 beside a pawn on 35 lands on 43.
        if (inverse_dir[sq][j] >= 0 && (sq - j == 1 || j - sq == 1) && pos.board[j][1 - c] == PAWN)
            add_move(p, sq, j + fwd, c == WHITE ? wh_en_passant : bl_en_passant);
    }
}

template <int c>
void gen_captures_of(position &pos) {
    const std::uint64_t enemies = pos.occupied[1 - c], all = pos.occupied[BLACK] | pos.occupied[WHITE];
    move_entry *p = pos.move_list + pos.list_end;
    for (std::uint64_t w = pos.occupied[c]; w; w &= w - 1) {
        const int sq = lowest_square(w);
        const int piece = pos.board[sq][c];
        if (piece == PAWN) {
            gen_pawn_captures<c>(pos, p, sq, enemies, all);
            continue;
        }
        const make_fn make = plain_make(piece);
        for (std::uint64_t m = piece_attacks(piece, c, sq, all) & enemies; m; m &= m - 1)
            add_move(p, sq, lowest_square(m), make);
    }
    // The cursor p started at the old list_end, so earlier moves stay.
    pos.list_end = static_cast<int>(p - pos.move_list);
}

}  // namespace

void gen_captures(position &pos) {
    if (side_to_move(pos) == WHITE)
        gen_captures_of<WHITE>(pos);
    else
        gen_captures_of<BLACK>(pos);
}
