#include "position/attacks.h"

#include "position/board.h"
#include "position/rays.h"

namespace {

// Is piece type p a slider that moves along ray direction d?
inline bool slider_on(int p, int d) { return p == QUEEN || p == (((ROOK_LINES >> d) & 1) ? ROOK : BISHOP); }

// Diagonals from which an enemy pawn attacks a square of colour c, as a bit set
// over directions: Black pawns capture downwards onto White's squares.
constexpr int pawn_attack_dirs[2] = {(1 << SOUTH_EAST) | (1 << SOUTH_WEST), (1 << NORTH_EAST) | (1 << NORTH_WEST)};

constexpr int rook_dirs[4] = {NORTH, SOUTH, EAST, WEST};
constexpr int bishop_dirs[4] = {SOUTH_EAST, SOUTH_WEST, NORTH_EAST, NORTH_WEST};

// The nearest piece along ray d from sq when it belongs to colour o alone
// (a colour-o piece nearer than any piece of the other colour), or -1.
inline int nearest_enemy(int sq, int d, int o) {
    const std::uint64_t m = ray_mask[sq][d] & (occupied[BLACK] | occupied[WHITE]);
    if (!m) return -1;
    const int t = nearest_on_ray(m, d);
    return (occupied[1 - o] & square_bit(t)) ? -1 : t;
}

}  // namespace

// Is sq attacked by colour 1 - c? Lines first, then the knight jumps.
int threatened(int sq, int c) {
    const int o = 1 - c;
    for (int d : rook_dirs) {
        const int t = nearest_enemy(sq, d, o);
        if (t >= 0) {
            const int p = board[t][o];
            if (p == ROOK || p == QUEEN || (p == KING && line_steps[sq][t] == 1)) return 1;
        }
    }
    for (int d : bishop_dirs) {
        const int t = nearest_enemy(sq, d, o);
        if (t >= 0) {
            const int p = board[t][o];
            if (p == BISHOP || p == QUEEN) return 1;
            if (line_steps[sq][t] == 1 && (p == KING || (p == PAWN && ((pawn_attack_dirs[c] >> d) & 1)))) return 1;
        }
    }
    for (int d = 8; d < 16; d++)
        if (to_edge[sq][d] && board[sq + dir_offset[d][1]][o] == KNIGHT) return 1;
    return 0;
}

// Does lifting colour c's piece off `from` open a line from c's king onto an enemy slider?
int into_check(int from, int c, int to) {
    const int king = king_pos[c], o = 1 - c;
    const int g = inverse_dir[king][from];
    if (g < 0 || g > 7) return 0;
    if (inverse_dir[king][to] == g) return 0;
    // The nearest piece beyond `from` must be an enemy's.
    const int t = nearest_enemy(from, g, o);
    if (t < 0) return 0;
    // Nothing of colour c between `from` and the king, and c's piece on the
    // king's square (a set-up position may lack it).
    const std::uint64_t up_to_from = ray_mask[king][g] ^ ray_mask[from][g];
    if ((occupied[c] & (up_to_from & ~square_bit(from))) || !(occupied[c] & square_bit(king))) return 0;
    // The enemy piece nearest the king on that line.
    const std::uint64_t near = up_to_from & occupied[o];
    return slider_on(board[near ? nearest_on_ray(near, g) : t][o], g) ? 1 : 0;
}

// After colour 1 - k moved from -> to: does the moved piece, or a line opened
// through `from`, attack k's king?
int put_in_check(int from, int k, int to) {
    const int king = king_pos[k], a = 1 - k;
    const int e = inverse_dir[king][to];
    if (e >= 0) {
        const int p = board[to][a];
        if (p == PAWN) {
            if (a == WHITE) {
                if ((to_edge[to][NORTH_EAST] && king == to + 9) || (to_edge[to][NORTH_WEST] && king == to + 7)) return 1;
            } else {
                if ((to_edge[to][SOUTH_EAST] && king == to - 7) || (to_edge[to][SOUTH_WEST] && king == to - 9)) return 1;
            }
        } else if (p == KNIGHT) {
            if (e >= 8) return 1;
        } else if (e <= 7) {
            const int t = nearest_enemy(king, e, a);
            if (t >= 0 && slider_on(board[t][a], e)) return 1;
        }
    }
    return into_check(from, k, to);
}

// c is in check and plays from -> to (no king move): is every checker captured
// or blocked on its line, with no new line opened?
int out_of_check(int from, int to, int c) {
    const int king = king_pos[c], o = 1 - c;
    const int e = inverse_dir[king][to];
    if (e < 0) return 0;
    const int dist = to > king ? to - king : king - to;
    for (int d = 0; d < 8; d++) {
        const int t = nearest_enemy(king, d, o);
        if (t < 0) continue;
        const int p = board[t][o];
        if (!slider_on(p, d) && !(line_steps[king][t] == 1 && p == PAWN && ((pawn_attack_dirs[c] >> d) & 1))) continue;
        const int reach = t > king ? t - king : king - t;
        if (e != d || dist > reach) return 0;
    }
    for (int d = 8; d < 16; d++)
        if (to_edge[king][d] && board[king + dir_offset[d][1]][o] == KNIGHT && to != king + dir_offset[d][1]) return 0;
    return into_check(from, c, to) ? 0 : 1;
}
