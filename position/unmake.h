// Undo functions, recorded by the make functions in the entries they push.
#pragma once

#include "position/board.h"
#include "position/soundness.h"

void undo_normal_move(position &pos);
void undo_king_move(position &pos);
void undo_promote(position &pos);
void undo_wk_castle(position &pos);
void undo_wq_castle(position &pos);
void undo_bk_castle(position &pos);
void undo_bq_castle(position &pos);
void undo_wh_en_passant(position &pos);
void undo_bl_en_passant(position &pos);

// The make function of the placeholder move_list[0]: always refuses.
int do_not_move(position &pos, const move_entry *m);

// Takes back the move that produced the current position.
inline void undo_move(position &pos) {
    pos.hist[pos.move_num].undo(pos);
    if constexpr (CHECKED_BUILD) assert_sound(pos, "an undo");
}
