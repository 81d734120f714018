#include "position/unmake.h"

#include "position/rays.h"

namespace {

// The colour that made the current entry's move: the side to move of the entry
// before it, whose flags nothing changes while this entry is current. (The
// current entry's own side bit says the same, except after the protocol's
// WHITE or BLACK flipped it.)
inline int mover_of(const position &pos) { return pos.hist[pos.move_num - 1].flags & FLAG_WHITE; }

// Moves colour c's piece back from `to` to `from`.
inline void shift_back(position &pos, int from, int to, int c) {
    lift_piece(pos, to, c);
    drop_piece(pos, from, c);
    pos.board[from][c] = pos.board[to][c];
    pos.board[to][c] = EMPTY;
}

// Puts back what the entry's move took on `to`, if anything.
inline void restore_capture(position &pos, const hist_entry &cur, int opp) {
    if (cur.captured != EMPTY) {
        pos.board[cur.to][opp] = cur.captured;
        drop_piece(pos, cur.to, opp);
    }
}

// Takes back castling k: both pieces off their landing squares, then home.
inline void uncastle(position &pos, int k) {
    const castling_rule &r = pos.castling[k];
    const int c = k < CASTLE_BK ? WHITE : BLACK;
    lift_piece(pos, r.king_to, c);
    lift_piece(pos, r.rook_to, c);
    pos.board[r.king_to][c] = EMPTY;
    pos.board[r.rook_to][c] = EMPTY;
    pos.board[r.king_from][c] = KING;
    pos.board[r.rook_from][c] = ROOK;
    drop_piece(pos, r.king_from, c);
    drop_piece(pos, r.rook_from, c);
    pos.king_pos[c] = r.king_from;
    pos.move_num--;
}

// Takes back an en-passant capture by mover; the taken pawn stood `behind` the destination.
inline void un_en_passant(position &pos, int mover, int behind) {
    const hist_entry &cur = pos.hist[pos.move_num];
    const int opp = 1 - mover;
    shift_back(pos, cur.from, cur.to, mover);
    const int victim = cur.to + behind;
    pos.board[victim][opp] = PAWN;
    drop_piece(pos, victim, opp);
    pos.move_num--;
}

}  // namespace

// Takes back a normal, rook or two-square pawn move.
void undo_normal_move(position &pos) {
    const hist_entry &cur = pos.hist[pos.move_num];
    const int mover = mover_of(pos), opp = 1 - mover;
    shift_back(pos, cur.from, cur.to, mover);
    restore_capture(pos, cur, opp);
    pos.move_num--;
}

// Takes back a king step.
void undo_king_move(position &pos) {
    pos.king_pos[mover_of(pos)] = pos.hist[pos.move_num].from;
    undo_normal_move(pos);
}

// Takes back a promotion: the new piece turns back into the pawn it was.
void undo_promote(position &pos) {
    const hist_entry &cur = pos.hist[pos.move_num];
    const int mover = mover_of(pos), opp = 1 - mover;
    pos.board[cur.to][mover] = PAWN;
    shift_back(pos, cur.from, cur.to, mover);
    restore_capture(pos, cur, opp);
    pos.move_num--;
}

// Takes back White O-O.
void undo_wk_castle(position &pos) { uncastle(pos, CASTLE_WK); }
// Takes back White O-O-O.
void undo_wq_castle(position &pos) { uncastle(pos, CASTLE_WQ); }
// Takes back Black O-O.
void undo_bk_castle(position &pos) { uncastle(pos, CASTLE_BK); }
// Takes back Black O-O-O.
void undo_bq_castle(position &pos) { uncastle(pos, CASTLE_BQ); }
// Takes back an en-passant capture by White.
void undo_wh_en_passant(position &pos) { un_en_passant(pos, WHITE, -8); }
// Takes back an en-passant capture by Black.
void undo_bl_en_passant(position &pos) { un_en_passant(pos, BLACK, 8); }

// The make function of the placeholder move: never plays anything.
int do_not_move(position &, const move_entry *) { return 0; }
