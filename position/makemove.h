// The fourteen make functions: each plays its kind of move and pushes a hist
// entry (returning 1), or refuses an illegal move and changes nothing (0).
#pragma once

#include "position/board.h"

int normal_move(const move_entry *m);
int rook_move(const move_entry *m);
int king_move(const move_entry *m);
int pawn_jump(const move_entry *m);
int wh_en_passant(const move_entry *m);
int bl_en_passant(const move_entry *m);
int wk_castle(const move_entry *m);
int wq_castle(const move_entry *m);
int bk_castle(const move_entry *m);
int bq_castle(const move_entry *m);
int pawn_to_queen(const move_entry *m);
int pawn_to_rook(const move_entry *m);
int pawn_to_bishop(const move_entry *m);
int pawn_to_knight(const move_entry *m);
