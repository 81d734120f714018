#include "position/unmake.h"

#include "position/rays.h"

namespace {

// The colour that made the current entry's move: the side to move of the entry
// before it, whose flags nothing changes while this entry is current. (The
// current entry's own side bit says the same, except after the protocol's
// WHITE or BLACK flipped it.)
inline int mover_of() { return hist[move_num - 1].flags & FLAG_WHITE; }

// Moves colour c's piece back from `to` to `from`.
inline void shift_back(int from, int to, int c) {
    lift_piece(to, c);
    drop_piece(from, c);
    board[from][c] = board[to][c];
    board[to][c] = EMPTY;
}

// Puts back what the entry's move took on `to`, if anything.
inline void restore_capture(const hist_entry &cur, int opp) {
    if (cur.captured != EMPTY) {
        board[cur.to][opp] = cur.captured;
        drop_piece(cur.to, opp);
    }
}

// Takes back a castling of colour c: rook first, then the king.
inline void uncastle(int c, int king_to, int rook_from, int rook_to) {
    const int home = c == WHITE ? 4 : 60;
    shift_back(rook_from, rook_to, c);
    shift_back(home, king_to, c);
    king_pos[c] = home;
    move_num--;
}

// Takes back an en-passant capture by mover; the taken pawn stood `behind` the destination.
inline void un_en_passant(int mover, int behind) {
    const hist_entry &cur = hist[move_num];
    const int opp = 1 - mover;
    shift_back(cur.from, cur.to, mover);
    const int victim = cur.to + behind;
    board[victim][opp] = PAWN;
    drop_piece(victim, opp);
    move_num--;
}

}  // namespace

// Takes back a normal, rook or two-square pawn move.
void undo_normal_move() {
    const hist_entry &cur = hist[move_num];
    const int mover = mover_of(), opp = 1 - mover;
    shift_back(cur.from, cur.to, mover);
    restore_capture(cur, opp);
    move_num--;
}

// Takes back a king step.
void undo_king_move() {
    king_pos[mover_of()] = hist[move_num].from;
    undo_normal_move();
}

// Takes back a promotion: the new piece turns back into the pawn it was.
void undo_promote() {
    const hist_entry &cur = hist[move_num];
    const int mover = mover_of(), opp = 1 - mover;
    board[cur.to][mover] = PAWN;
    shift_back(cur.from, cur.to, mover);
    restore_capture(cur, opp);
    move_num--;
}

// Takes back White O-O.
void undo_wk_castle() { uncastle(WHITE, 6, 7, 5); }
// Takes back White O-O-O.
void undo_wq_castle() { uncastle(WHITE, 2, 0, 3); }
// Takes back Black O-O.
void undo_bk_castle() { uncastle(BLACK, 62, 63, 61); }
// Takes back Black O-O-O.
void undo_bq_castle() { uncastle(BLACK, 58, 56, 59); }
// Takes back an en-passant capture by White.
void undo_wh_en_passant() { un_en_passant(WHITE, -8); }
// Takes back an en-passant capture by Black.
void undo_bl_en_passant() { un_en_passant(BLACK, 8); }

// The make function of the placeholder move: never plays anything.
int do_not_move(const move_entry *) { return 0; }
