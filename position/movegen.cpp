#include "position/movegen.h"
// STUB: to be written.
void empty(int) {}
void gen_wh_pawn(int) {}
void gen_bl_pawn(int) {}
void gen_knight(int) {}
void gen_bishop(int) {}
void gen_rook(int) {}
void gen_queen(int) {}
void gen_wh_king(int) {}
void gen_bl_king(int) {}
void gen_moves() {}
