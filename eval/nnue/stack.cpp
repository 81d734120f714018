#include "eval/nnue/stack.h"

#include <cstring>

namespace {

// The piece on a square as colour * 8 + type (0: empty).
std::uint8_t piece_code(const position &pos, int s) {
    if (pos.board[s][WHITE] != EMPTY) return static_cast<std::uint8_t>(WHITE * 8 + pos.board[s][WHITE]);
    return static_cast<std::uint8_t>(pos.board[s][BLACK]);
}

std::uint64_t bit(int s) { return std::uint64_t{1} << (s & 63); }

}  // namespace

nnue_stack::nnue_stack(int plies) : entries(std::make_unique<entry[]>(plies)), size(plies) { clear(); }

void nnue_stack::clear() {
    for (int i = 0; i < size; i++) entries[i].known = false;
}

void nnue_stack::refresh(const nnue_net &net, const position &pos, entry &e) {
    nnue_refresh(net, pos, e.acc);
    for (int s = 0; s < 64; s++) e.piece[s] = piece_code(pos, s);
}

// The sums of pos into e from those of from (from_ply above ply), by the
// squares whose piece changed: false when more changed than one update takes.
bool nnue_stack::update(const nnue_net &net, const position &pos, const entry &from, entry &e, int root_index,
                        int from_ply, int ply) {
    // A square changes its piece only if a move starts or ends there, its
    // occupancy changes, or a king leaves or reaches it (a castling whose
    // king and rook trade squares keeps both occupied).
    std::uint64_t changed = (from.occupied[WHITE] ^ pos.occupied[WHITE]) |
                            (from.occupied[BLACK] ^ pos.occupied[BLACK]) | bit(from.king[WHITE]) |
                            bit(from.king[BLACK]) | bit(pos.king_pos[WHITE]) | bit(pos.king_pos[BLACK]);
    for (int i = from_ply + 1; i <= ply; i++)
        changed |= bit(pos.hist[root_index + i].from) | bit(pos.hist[root_index + i].to);
    nnue_piece added[NNUE_UPDATE_MAX], removed[NNUE_UPDATE_MAX];
    int n_added = 0, n_removed = 0;
    std::memcpy(e.piece, from.piece, sizeof e.piece);
    for (; changed; changed &= changed - 1) {
        const int s = __builtin_ctzll(changed);
        const std::uint8_t now = piece_code(pos, s), was = from.piece[s];
        if (now == was) continue;
        if (was) {
            if (n_removed == NNUE_UPDATE_MAX) return false;
            removed[n_removed++] = {was >> 3, was & 7, s};
        }
        if (now) {
            if (n_added == NNUE_UPDATE_MAX) return false;
            added[n_added++] = {now >> 3, now & 7, s};
        }
        e.piece[s] = now;
    }
    // A perspective whose king changed its bucket or mirroring is computed
    // afresh; the other follows the pieces.
    for (int p = BLACK; p <= WHITE; p++) {
        const nnue_view v = nnue_view_of(net, p, pos.king_pos[p]);
        if (v == nnue_view_of(net, p, from.king[p]))
            nnue_update_side(net, v, p, from.acc, e.acc, added, n_added, removed, n_removed);
        else
            nnue_refresh_side(net, pos, e.acc, p);
    }
    return true;
}

const nnue_accumulator &nnue_stack::current(const nnue_net &net, const position &pos, int root_index, int ply) {
    const std::uint64_t key = pos.hist[pos.move_num].key;
    if (ply < 0 || ply >= size || root_index + ply != pos.move_num) {
        nnue_refresh(net, pos, scratch);
        return scratch;
    }
    entry &e = entries[ply];
    if (e.known && e.key == key) return e.acc;
    // The nearest ply above on this line whose sums are known.
    int j = ply - 1;
    while (j >= 0 && j >= ply - REACH && !(entries[j].known && entries[j].key == pos.hist[root_index + j].key)) j--;
    if (j < 0 || j < ply - REACH || !update(net, pos, entries[j], e, root_index, j, ply)) refresh(net, pos, e);
    e.key = key;
    e.occupied[WHITE] = pos.occupied[WHITE];
    e.occupied[BLACK] = pos.occupied[BLACK];
    e.king[WHITE] = pos.king_pos[WHITE];
    e.king[BLACK] = pos.king_pos[BLACK];
    e.known = true;
    return e.acc;
}

bool nnue_stack::matches_fresh(const nnue_net &net, const position &pos, int root_index, int ply) {
    const nnue_accumulator &kept = current(net, pos, root_index, ply);
    nnue_accumulator fresh;
    nnue_refresh(net, pos, fresh);
    return std::memcmp(kept.v, fresh.v, sizeof(std::int16_t) * 2 * net.hidden) == 0;
}
