// The network's first layer as sums kept for a position (the accumulator),
// brought up to date by the pieces a move puts on and takes off, and the
// output computed from them; a plain path and a vector path, which give the
// same integers.
#pragma once

#include <cstdint>

#include "eval/nnue/network.h"
#include "position/board.h"

// How perspective p sees the board with its king on king_sq: the first of
// its inputs' rows (king bucket * 768) and the flip of a square's number
// (the board turned for Black so that each side sees itself from the first
// rank, and mirrored left-right for a king-bucket network whose king stands
// on files e-h).
struct nnue_view {
    int base, flip;
    bool operator==(const nnue_view &) const = default;
};
inline nnue_view nnue_view_of(const nnue_net &net, int p, int king_sq) {
    const int turn = p == WHITE ? 0 : 56;
    if (!net.kings) return {0, turn};
    const int k = king_sq ^ turn, mirror = (k & 7) >= 4 ? 7 : 0, m = k ^ mirror;
    return {net.king_table[(m >> 3) * 4 + (m & 7)] * NNUE_INPUTS, turn ^ mirror};
}

// The input of a piece of colour c and type t on square s, seen from
// perspective p through its view v: its own pieces first.
inline int nnue_feature(const nnue_view &v, int p, int c, int t, int s) {
    return v.base + (c == p ? 0 : 6 * 64) + (t - 1) * 64 + (s ^ v.flip);
}

// The first layer's sums of both perspectives: v[p * hidden + i] for
// perspective p (BLACK, WHITE) and neuron i.
struct nnue_accumulator {
    alignas(32) std::int16_t v[2 * NNUE_MAX_HIDDEN];
};

// A piece that a move puts on or takes off a square.
struct nnue_piece {
    int colour, type, square;
};
// The most pieces one update takes in each direction; more take a refresh.
constexpr int NNUE_UPDATE_MAX = 8;

// The sums of the position, from the biases and every piece on the board.
void nnue_refresh(const nnue_net &net, const position &pos, nnue_accumulator &acc);
// As nnue_refresh, for perspective p alone.
void nnue_refresh_side(const nnue_net &net, const position &pos, nnue_accumulator &acc, int p);
// The sums of perspective p after a change that keeps its view: from's,
// with the pieces added and those removed (at most NNUE_UPDATE_MAX of each).
void nnue_update_side(const nnue_net &net, const nnue_view &v, int p, const nnue_accumulator &from,
                      nnue_accumulator &to, const nnue_piece *added, int n_added, const nnue_piece *removed,
                      int n_removed);
// nnue_update_side for both perspectives, whose kings stand on kings[BLACK], kings[WHITE].
void nnue_update(const nnue_net &net, const int kings[2], const nnue_accumulator &from, nnue_accumulator &to,
                 const nnue_piece *added, int n_added, const nnue_piece *removed, int n_removed);
// The network's evaluation from the sums, in centipawns for colour stm to
// move, through the output bucket of a position of that many pieces.
int nnue_output(const nnue_net &net, const nnue_accumulator &acc, int stm, int pieces);
// The number of pieces on the board, kings and pawns counted.
inline int nnue_pieces(const position &pos) { return __builtin_popcountll(pos.occupied[WHITE] | pos.occupied[BLACK]); }
// The network's evaluation of the position for the side to move, from fresh sums.
int nnue_evaluate(const nnue_net &net, const position &pos);
