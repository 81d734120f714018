/*
 * Passing the turn leaves the board alone: it writes one record entry past the current one and
 * steps move_num onto it, so undoing only steps back.
 */
#include "position/nullmove.h"

#include "position/board.h"
#include "position/keys.h"
#include "position/soundness.h"

void undo_null_move(position &pos) {
    pos.move_num--;
    if constexpr (CHECKED_BUILD) assert_sound(pos, "the undo of a passed turn");
}

void make_null_move(position &pos) {
    const hist_entry &cur = pos.hist[pos.move_num];
    hist_entry &next = pos.hist[pos.move_num + 1];
    next.from = 0;
    next.to = 0;
    next.captured = KING;
    // Castling rights carry over, a pending en-passant jump lapses, and the XOR flips the side to
    // move.
    next.flags = (cur.flags & ~(FLAG_CHECK | FLAG_JUMP)) ^ FLAG_WHITE;
    next.jump_to = 0;
    next.halfmove = static_cast<std::int16_t>(cur.halfmove + 1);
    next.undo = undo_null_move;
    next.key = key_after_move(cur, next, 0);
    pos.move_num++;
    if constexpr (CHECKED_BUILD) assert_sound(pos, "a passed turn");
}
