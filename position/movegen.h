// Pseudo-legal move generation onto the shared move stack.
#pragma once

#include <array>

#include "position/board.h"

using gen_fn = void (*)(position &, int sq);

// Appends {from, to, make} at a generator's cursor.
inline void add_move(move_entry *&p, int from, int to, make_fn make) {
    p->from = from;
    p->to = to;
    p->make = make;
    ++p;
}

void empty(position &pos, int sq);
void gen_wh_pawn(position &pos, int sq);
void gen_bl_pawn(position &pos, int sq);
void gen_knight(position &pos, int sq);
void gen_bishop(position &pos, int sq);
void gen_rook(position &pos, int sq);
void gen_queen(position &pos, int sq);
void gen_wh_king(position &pos, int sq);
void gen_bl_king(position &pos, int sq);

// Generator by piece type * 2 + colour.
constexpr std::array<gen_fn, 14> gen_table = {
    empty,      empty,    gen_bl_pawn, gen_wh_pawn, gen_knight, gen_knight,  gen_bishop,
    gen_bishop, gen_rook, gen_rook,    gen_queen,   gen_queen,  gen_bl_king, gen_wh_king,
};

// Appends every pseudo-legal move of the side to move at list_end.
void gen_moves(position &pos);
// 1 if the side to move has a legal move (0 too at the end of the record,
// where none may be tried).
int has_legal_move(position &pos);
