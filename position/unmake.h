// Undo functions, recorded by the make functions in the entries they push.
#pragma once

#include "position/board.h"
#include "position/soundness.h"

void undo_normal_move();
void undo_king_move();
void undo_promote();
void undo_wk_castle();
void undo_wq_castle();
void undo_bk_castle();
void undo_bq_castle();
void undo_wh_en_passant();
void undo_bl_en_passant();

// The make function of the placeholder move_list[0]: always refuses.
int do_not_move(const move_entry *m);

// Takes back the move that produced the current position.
inline void undo_move() {
    hist[move_num].undo();
    if constexpr (checked_build) assert_sound("an undo");
}
