#include "position/makemove.h"
// STUB: to be written.
int normal_move(const move_entry *) { return 0; }
int rook_move(const move_entry *) { return 0; }
int king_move(const move_entry *) { return 0; }
int pawn_jump(const move_entry *) { return 0; }
int wh_en_passant(const move_entry *) { return 0; }
int bl_en_passant(const move_entry *) { return 0; }
int wk_castle(const move_entry *) { return 0; }
int wq_castle(const move_entry *) { return 0; }
int bk_castle(const move_entry *) { return 0; }
int bq_castle(const move_entry *) { return 0; }
int pawn_to_queen(const move_entry *) { return 0; }
int pawn_to_rook(const move_entry *) { return 0; }
int pawn_to_bishop(const move_entry *) { return 0; }
int pawn_to_knight(const move_entry *) { return 0; }
