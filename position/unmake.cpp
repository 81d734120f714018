#include "position/unmake.h"
// STUB: to be written.
void undo_normal_move() {}
void undo_king_move() {}
void undo_promote() {}
void undo_wk_castle() {}
void undo_wq_castle() {}
void undo_bk_castle() {}
void undo_bq_castle() {}
void undo_wh_en_passant() {}
void undo_bl_en_passant() {}
int do_not_move(const move_entry *) { return 0; }
