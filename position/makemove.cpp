#include "position/makemove.h"

#include "position/attacks.h"
#include "position/keys.h"
#include "position/rays.h"
#include "position/unmake.h"

namespace {

// Moves colour c's piece from -> to in the occupancy and board.
inline void shift(position &pos, int from, int to, int c) {
    lift_piece(pos, from, c);
    drop_piece(pos, to, c);
    pos.board[to][c] = pos.board[from][c];
    pos.board[from][c] = EMPTY;
}

// The flags of the next entry before this move's own changes.
inline int next_flags(int flags) { return (flags & ~(FLAG_CHECK | FLAG_JUMP)) ^ FLAG_WHITE; }

// Takes colour c's piece off `to`; returns its type (EMPTY when there was none).
inline int take(position &pos, int to, int c) {
    const int captured = pos.board[to][c];
    if (captured != EMPTY) {
        lift_piece(pos, to, c);
        pos.board[to][c] = EMPTY;
    }
    return captured;
}

// Takes colour c's piece on `to`, if any, into the key's change and the
// rights: a rook taken in its corner ends that corner's castling.
inline int capture(position &pos, int to, int c, int &flags, std::uint64_t &changes) {
    const int captured = take(pos, to, c);
    changes ^= placement_change(c, to, captured, EMPTY);
    if (captured == ROOK) flags &= ~pos.castle_right[to];
    return captured;
}

// The change of the key when colour c's piece moves from -> to, standing
// there as `before` and arriving as `after` (they differ for a promotion).
inline std::uint64_t move_change(int c, int from, int to, int before, int after) {
    return placement_change(c, from, before, EMPTY) ^ placement_change(c, to, EMPTY, after);
}

// Writes the new entry's fields and its key; move_num already points at it.
// The key is the previous entry's with this move's placement changes; the
// half-move count starts again after a capture or a pawn move.
inline void record(position &pos, hist_entry &e, int from, int to, int captured, int flags, undo_fn undo,
                   std::uint64_t changes, bool pawn_moved) {
    const hist_entry &before = pos.hist[pos.move_num - 1];
    e.from = from;
    e.to = to;
    e.captured = captured;
    e.flags = flags;
    e.halfmove = static_cast<std::int16_t>(pawn_moved || captured != EMPTY ? 0 : before.halfmove + 1);
    e.undo = undo;
    e.key = key_after_move(before, e, changes);
    if constexpr (CHECKED_BUILD) assert_sound(pos, "a make");
}

// Is the move from -> to of the side to move legal as far as pins and checks go?
inline bool line_safe(const position &pos, const hist_entry &cur, int from, int to, int mover) {
    return (cur.flags & FLAG_CHECK) ? out_of_check(pos, from, to, mover) != 0 : into_check(pos, from, mover, to) == 0;
}

// The model move: test, move, capture, check flag, key. from_rights lists the
// rights a piece leaving `from` removes (a rook leaving its corner); `before`
// is the type the current key counts on `from` (the pawn of a promotion).
inline int plain_move(position &pos, const move_entry *m, int from_rights, int before) {
    const int from = m->from, to = m->to;
    const hist_entry &cur = pos.hist[pos.move_num];
    const int mover = cur.flags & FLAG_WHITE, opp = 1 - mover;
    if (!line_safe(pos, cur, from, to, mover)) return 0;
    std::uint64_t changes = move_change(mover, from, to, before, pos.board[from][mover]);
    shift(pos, from, to, mover);
    int flags = next_flags(cur.flags) & ~from_rights;
    const int captured = capture(pos, to, opp, flags, changes);
    if (put_in_check(pos, from, opp, to)) flags |= FLAG_CHECK;
    record(pos, pos.hist[++pos.move_num], from, to, captured, flags, undo_normal_move, changes, before == PAWN);
    return 1;
}

// A promotion: the pawn becomes the new piece on `from`, then moves as a plain move.
inline int promote(position &pos, const move_entry *m, int piece) {
    const int mover = side_to_move(pos);
    pos.board[m->from][mover] = piece;
    if (!plain_move(pos, m, 0, PAWN)) {
        pos.board[m->from][mover] = PAWN;
        return 0;
    }
    pos.hist[pos.move_num].undo = undo_promote;
    return 1;
}

// An en-passant capture; the taken pawn stands `behind` the destination.
inline int en_passant(position &pos, const move_entry *m, int behind, undo_fn undo) {
    const int from = m->from, to = m->to, victim = to + behind;
    const hist_entry &cur = pos.hist[pos.move_num];
    const int mover = cur.flags & FLAG_WHITE, opp = 1 - mover;
    const int piece = pos.board[from][mover];
    shift(pos, from, to, mover);
    lift_piece(pos, victim, opp);
    pos.board[victim][opp] = EMPTY;
    if (threatened(pos, pos.king_pos[mover], mover)) {
        pos.board[victim][opp] = PAWN;
        drop_piece(pos, victim, opp);
        shift(pos, to, from, mover);
        return 0;
    }
    int flags = next_flags(cur.flags);
    if (threatened(pos, pos.king_pos[opp], opp)) flags |= FLAG_CHECK;
    const std::uint64_t changes =
        move_change(mover, from, to, piece, piece) ^ placement_change(opp, victim, PAWN, EMPTY);
    record(pos, pos.hist[++pos.move_num], from, to, PAWN, flags, undo, changes, true);
    return 1;
}

// Castling k of the game's rules. The squares the king crosses and lands on
// are asked with the rook lifted, so that it does not shield them: in
// Chess960 it may stand between an attacker and the king's landing square.
// (The king may stay: a line through its square onto them would be a check.)
inline int castle(position &pos, int k, undo_fn undo) {
    const castling_rule &r = pos.castling[k];
    const int c = k < CASTLE_BK ? WHITE : BLACK;
    lift_piece(pos, r.rook_from, c);
    for (std::uint64_t w = r.path; w; w &= w - 1)
        if (threatened(pos, lowest_square(w), c)) {
            drop_piece(pos, r.rook_from, c);
            return 0;
        }
    lift_piece(pos, r.king_from, c);
    const hist_entry &cur = pos.hist[pos.move_num];
    const std::uint64_t changes =
        placement_change(c, r.king_from, KING, EMPTY) ^ placement_change(c, r.rook_from, ROOK, EMPTY) ^
        placement_change(c, r.king_to, EMPTY, KING) ^ placement_change(c, r.rook_to, EMPTY, ROOK);
    // Both off the board before either lands: their squares may overlap.
    pos.board[r.king_from][c] = EMPTY;
    pos.board[r.rook_from][c] = EMPTY;
    pos.board[r.king_to][c] = KING;
    pos.board[r.rook_to][c] = ROOK;
    drop_piece(pos, r.king_to, c);
    drop_piece(pos, r.rook_to, c);
    pos.king_pos[c] = r.king_to;
    int flags = next_flags(cur.flags) & ~(c == WHITE ? FLAG_WK | FLAG_WQ : FLAG_BK | FLAG_BQ);
    // Off the castling's rank, only the rook can check: no line through the
    // squares the pieces left reaches the other king from below the rank.
    const int other_king = pos.king_pos[1 - c];
    if ((other_king & 56) == (r.king_to & 56) ? threatened(pos, other_king, 1 - c)
                                              : put_in_check(pos, r.rook_from, 1 - c, r.rook_to))
        flags |= FLAG_CHECK;
    record(pos, pos.hist[++pos.move_num], r.king_from, r.move_to, EMPTY, flags, undo, changes, false);
    return 1;
}

}  // namespace

// Knight, bishop and queen moves; pawn single steps and captures.
int normal_move(position &pos, const move_entry *m) {
    return plain_move(pos, m, 0, pos.board[m->from][side_to_move(pos)]);
}

// A rook move; a rook leaving a corner gives up that corner's right.
int rook_move(position &pos, const move_entry *m) {
    return plain_move(pos, m, pos.castle_right[m->from], pos.board[m->from][side_to_move(pos)]);
}

// A king step: refused onto an attacked square (asked with the king lifted, so
// that it does not shield the squares behind it); gives up both rights.
int king_move(position &pos, const move_entry *m) {
    const int from = m->from, to = m->to;
    const hist_entry &cur = pos.hist[pos.move_num];
    const int mover = cur.flags & FLAG_WHITE, opp = 1 - mover;
    lift_piece(pos, from, mover);
    if (threatened(pos, to, mover)) {
        drop_piece(pos, from, mover);
        return 0;
    }
    drop_piece(pos, to, mover);
    const int piece = pos.board[from][mover];
    std::uint64_t changes = move_change(mover, from, to, piece, piece);
    pos.board[to][mover] = piece;
    pos.board[from][mover] = EMPTY;
    pos.king_pos[mover] = to;
    int flags = next_flags(cur.flags) & ~(mover == WHITE ? FLAG_WK | FLAG_WQ : FLAG_BK | FLAG_BQ);
    const int captured = capture(pos, to, opp, flags, changes);
    if (into_check(pos, from, opp, to)) flags |= FLAG_CHECK;
    record(pos, pos.hist[++pos.move_num], from, to, captured, flags, undo_king_move, changes, false);
    return 1;
}

// A two-square pawn advance, remembered for an en-passant reply.
int pawn_jump(position &pos, const move_entry *m) {
    const int from = m->from, to = m->to;
    const hist_entry &cur = pos.hist[pos.move_num];
    const int mover = cur.flags & FLAG_WHITE, opp = 1 - mover;
    if (!line_safe(pos, cur, from, to, mover)) return 0;
    const int piece = pos.board[from][mover];
    const std::uint64_t changes = move_change(mover, from, to, piece, piece);
    shift(pos, from, to, mover);
    int flags = next_flags(cur.flags) | FLAG_JUMP;
    if (put_in_check(pos, from, opp, to)) flags |= FLAG_CHECK;
    hist_entry &e = pos.hist[++pos.move_num];
    e.jump_to = to;
    record(pos, e, from, to, EMPTY, flags, undo_normal_move, changes, true);
    return 1;
}

// En passant by White: the taken pawn stands below the destination.
int wh_en_passant(position &pos, const move_entry *m) { return en_passant(pos, m, -8, undo_wh_en_passant); }
// En passant by Black: the taken pawn stands above the destination.
int bl_en_passant(position &pos, const move_entry *m) { return en_passant(pos, m, 8, undo_bl_en_passant); }

// White O-O (e1-g1, rook h1-f1, in the standard game).
int wk_castle(position &pos, const move_entry *) { return castle(pos, CASTLE_WK, undo_wk_castle); }
// White O-O-O (e1-c1, rook a1-d1).
int wq_castle(position &pos, const move_entry *) { return castle(pos, CASTLE_WQ, undo_wq_castle); }
// Black O-O (e8-g8, rook h8-f8).
int bk_castle(position &pos, const move_entry *) { return castle(pos, CASTLE_BK, undo_bk_castle); }
// Black O-O-O (e8-c8, rook a8-d8).
int bq_castle(position &pos, const move_entry *) { return castle(pos, CASTLE_BQ, undo_bq_castle); }

// Promotion to a queen.
int pawn_to_queen(position &pos, const move_entry *m) { return promote(pos, m, QUEEN); }
// Promotion to a rook.
int pawn_to_rook(position &pos, const move_entry *m) { return promote(pos, m, ROOK); }
// Promotion to a bishop.
int pawn_to_bishop(position &pos, const move_entry *m) { return promote(pos, m, BISHOP); }
// Promotion to a knight.
int pawn_to_knight(position &pos, const move_entry *m) { return promote(pos, m, KNIGHT); }
