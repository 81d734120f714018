// Attack and check tests, each a fixed number of table reads and scans of the occupancy.
// into_check and put_in_check run in every make function and are inline here.
#pragma once

#include <cstdint>

#include "position/board.h"
#include "position/rays.h"

// Is square sq attacked by a piece of colour 1 - c?
int threatened(const position &pos, int sq, int c);
// c is in check and plays from -> to (not a king move): does it end every check?
int out_of_check(const position &pos, int from, int to, int c);

// Is piece type p a slider that moves along ray direction d?
inline bool slider_on(int p, int d) { return p == QUEEN || p == (((ROOK_LINES >> d) & 1) ? ROOK : BISHOP); }

// The nearest piece along ray d from sq when it belongs to colour o alone
// (a colour-o piece nearer than any piece of the other colour), or -1.
inline int nearest_enemy(const position &pos, int sq, int d, int o) {
    const std::uint64_t m = ray_mask[sq][d] & (pos.occupied[BLACK] | pos.occupied[WHITE]);
    if (!m) return -1;
    const int t = nearest_on_ray(m, d);
    return (pos.occupied[1 - o] & square_bit(t)) ? -1 : t;
}

// Does taking colour c's piece off `from` (to `to`) open a line from c's king
// onto an enemy slider?
inline int into_check(const position &pos, int from, int c, int to) {
    const int king = pos.king_pos[c], o = 1 - c;
    const int g = inverse_dir[king][from];
    if (g < 0 || g > 7) return 0;
    if (inverse_dir[king][to] == g) return 0;
    // The nearest piece beyond `from` must be an enemy's.
    if (!(ray_mask[from][g] & pos.occupied[o])) return 0;
    const int t = nearest_enemy(pos, from, g, o);
    if (t < 0) return 0;
    // Nothing of colour c between `from` and the king, and c's piece on the
    // king's square (a set-up position may lack it).
    const std::uint64_t up_to_from = ray_mask[king][g] ^ ray_mask[from][g];
    if ((pos.occupied[c] & (up_to_from & ~square_bit(from))) || !(pos.occupied[c] & square_bit(king))) return 0;
    // The enemy piece nearest the king on that line.
    const std::uint64_t near = up_to_from & pos.occupied[o];
    return slider_on(pos.board[near ? nearest_on_ray(near, g) : t][o], g) ? 1 : 0;
}

// After a move from -> to by colour 1 - k: is k's king attacked by the moved
// piece or along a line the move opened?
inline int put_in_check(const position &pos, int from, int k, int to) {
    const int king = pos.king_pos[k], a = 1 - k;
    const int e = inverse_dir[king][to];
    if (e >= 0) {
        const int p = pos.board[to][a];
        if (p == PAWN) {
            if (a == WHITE) {
                if ((to_edge[to][NORTH_EAST] && king == to + 9) || (to_edge[to][NORTH_WEST] && king == to + 7))
                    return 1;
            } else {
                if ((to_edge[to][SOUTH_EAST] && king == to - 7) || (to_edge[to][SOUTH_WEST] && king == to - 9))
                    return 1;
            }
        } else if (p == KNIGHT) {
            if (e >= 8) return 1;
        } else if (e <= 7) {
            const int t = nearest_enemy(pos, king, e, a);
            if (t >= 0 && slider_on(pos.board[t][a], e)) return 1;
        }
    }
    return into_check(pos, from, k, to);
}
