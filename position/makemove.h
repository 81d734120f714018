// The fourteen make functions: each plays its kind of move and pushes a hist
// entry (returning 1), or refuses an illegal move and changes nothing (0).
#pragma once

#include "position/board.h"

int normal_move(position &pos, const move_entry *m);
int rook_move(position &pos, const move_entry *m);
int king_move(position &pos, const move_entry *m);
int pawn_jump(position &pos, const move_entry *m);
int wh_en_passant(position &pos, const move_entry *m);
int bl_en_passant(position &pos, const move_entry *m);
int wk_castle(position &pos, const move_entry *m);
int wq_castle(position &pos, const move_entry *m);
int bk_castle(position &pos, const move_entry *m);
int bq_castle(position &pos, const move_entry *m);
int pawn_to_queen(position &pos, const move_entry *m);
int pawn_to_rook(position &pos, const move_entry *m);
int pawn_to_bishop(position &pos, const move_entry *m);
int pawn_to_knight(position &pos, const move_entry *m);

// A move's kind, from its make function.
inline bool is_en_passant(const move_entry &m) { return m.make == wh_en_passant || m.make == bl_en_passant; }
inline bool is_promotion(const move_entry &m) {
    return m.make == pawn_to_queen || m.make == pawn_to_rook || m.make == pawn_to_bishop || m.make == pawn_to_knight;
}
inline bool is_castling(const move_entry &m) {
    return m.make == wk_castle || m.make == wq_castle || m.make == bk_castle || m.make == bq_castle;
}
// The piece type a move takes (EMPTY for none): en passant takes a pawn
// that does not stand on the destination, and a Chess960 castling names its
// own rook's square.
inline int taken_type(const position &pos, const move_entry &m) {
    return is_en_passant(m) ? PAWN : pos.board[m.to][1 - side_to_move(pos)];
}
