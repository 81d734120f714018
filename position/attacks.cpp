#include "position/attacks.h"

#include "position/board.h"
#include "position/rays.h"

namespace {

// Diagonals from which an enemy pawn attacks a square of colour c, as a bit set
// over directions: Black pawns capture downwards onto White's squares.
constexpr int pawn_attack_dirs[2] = {(1 << SOUTH_EAST) | (1 << SOUTH_WEST), (1 << NORTH_EAST) | (1 << NORTH_WEST)};

constexpr int rook_dirs[4] = {NORTH, SOUTH, EAST, WEST};
constexpr int bishop_dirs[4] = {SOUTH_EAST, SOUTH_WEST, NORTH_EAST, NORTH_WEST};

}  // namespace

// Is sq attacked by colour 1 - c? Lines first, then the knight jumps.
int threatened(const position &pos, int sq, int c) {
    const int o = 1 - c;
    for (int d : rook_dirs) {
        const int t = nearest_enemy(pos, sq, d, o);
        if (t >= 0) {
            const int p = pos.board[t][o];
            if (p == ROOK || p == QUEEN || (p == KING && line_steps[sq][t] == 1)) return 1;
        }
    }
    for (int d : bishop_dirs) {
        const int t = nearest_enemy(pos, sq, d, o);
        if (t >= 0) {
            const int p = pos.board[t][o];
            if (p == BISHOP || p == QUEEN) return 1;
            if (line_steps[sq][t] == 1 && (p == KING || (p == PAWN && ((pawn_attack_dirs[c] >> d) & 1)))) return 1;
        }
    }
    for (int d = 8; d < 16; d++)
        if (to_edge[sq][d] && pos.board[sq + dir_offset[d][1]][o] == KNIGHT) return 1;
    return 0;
}

// c is in check and plays from -> to (no king move): is every checker captured
// or blocked on its line, with no new line opened?
int out_of_check(const position &pos, int from, int to, int c) {
    const int king = pos.king_pos[c], o = 1 - c;
    const int e = inverse_dir[king][to];
    if (e < 0) return 0;
    const int dist = to > king ? to - king : king - to;
    for (int d = 0; d < 8; d++) {
        const int t = nearest_enemy(pos, king, d, o);
        if (t < 0) continue;
        const int p = pos.board[t][o];
        if (!slider_on(p, d) && !(line_steps[king][t] == 1 && p == PAWN && ((pawn_attack_dirs[c] >> d) & 1))) continue;
        const int reach = t > king ? t - king : king - t;
        if (e != d || dist > reach) return 0;
    }
    for (int d = 8; d < 16; d++)
        if (to_edge[king][d] && pos.board[king + dir_offset[d][1]][o] == KNIGHT && to != king + dir_offset[d][1])
            return 0;
    return into_check(pos, from, c, to) ? 0 : 1;
}
