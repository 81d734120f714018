// Geometry of the 64-square board: directions, offsets, edge distances, the
// direction between two squares, and to_piece, the distance along every ray
// to the nearest piece of each colour, kept exact by lift_piece/drop_piece.
#pragma once

#include <array>
#include <cstdint>

#include "position/board.h"

// Ray directions 0..7 (7 - d is the opposite of d), then the eight knight jumps.
constexpr int dir[16][2] = {
    {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0},
    {2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2}, {2, -1},
};
constexpr int EAST = 0, NORTH_EAST = 1, NORTH = 2, NORTH_WEST = 3;
constexpr int SOUTH_EAST = 4, SOUTH = 5, SOUTH_WEST = 6, WEST = 7;
constexpr int ROOK_LINES = 0xA5;    // directions 0, 2, 5, 7
constexpr int BISHOP_LINES = 0x5A;  // directions 1, 3, 4, 6

extern int dir_offset[16][8];               // [direction][steps] -> square difference
extern std::int8_t to_edge[64][16];         // [square][direction] -> whole steps on the board
extern std::int8_t inverse_dir[64][64];     // [from][to] -> direction, or -1
extern std::int8_t to_piece[64][8][2];      // [square][ray][colour] -> steps to nearest piece

// Fills dir_offset from dir (the first step of NEW's geometry).
void fill_dir_offset();

// Computes to_edge and inverse_dir and puts to_piece in its empty-board state.
void init_tables();

// The square difference of one step along each ray direction (dir_offset[d][1]).
constexpr int ray_step[8] = {1, 9, 8, 7, -7, -8, -9, -1};

// to_edge for the ray directions as a constant table, so that lift_piece and
// drop_piece get their bounds without a load (and the compiler sees them).
constexpr auto ray_edge = [] {
    std::array<std::array<std::int8_t, 8>, 64> t{};
    for (int sq = 0; sq < 64; sq++)
        for (int d = 0; d < 8; d++) {
            int k = 0;
            for (int x = sq & 7, y = sq >> 3;;) {
                x += dir[d][0];
                y += dir[d][1];
                if (x < 0 || x > 7 || y < 0 || y > 7) break;
                k++;
            }
            t[sq][d] = static_cast<std::int8_t>(k);
        }
    return t;
}();

// A piece of colour c arrives on s: squares that looked past s now see it.
// The entries of s itself are read first; neither operation writes them.
// The loops never leave the board (n is at most the distance to the edge); the
// hint tells the compiler so, which it cannot see in loops it unrolls itself.
inline void drop_piece(int s, int c) {
    const std::int8_t(*here)[2] = to_piece[s];
    int n[8];
    for (int d = 0; d < 8; d++) n[d] = ray_edge[s][d] < here[d][c] ? ray_edge[s][d] : here[d][c];
#pragma GCC unroll 8
    for (int d = 0; d < 8; d++)
        for (int k = 1, t = s + ray_step[d]; k <= n[d]; k++, t += ray_step[d]) {
            if (t < 0 || t > 63) __builtin_unreachable();
            to_piece[t][7 - d][c] = static_cast<std::int8_t>(k);
        }
}

// A piece of colour c leaves s: squares that saw it now see what s sees beyond.
// Each of them saw the piece on s at k steps, so the new distance is k plus that.
inline void lift_piece(int s, int c) {
    const std::int8_t(*here)[2] = to_piece[s];
    int n[8], beyond[8];
    for (int d = 0; d < 8; d++) {
        n[d] = ray_edge[s][d] < here[d][c] ? ray_edge[s][d] : here[d][c];
        beyond[d] = here[7 - d][c];
    }
#pragma GCC unroll 8
    for (int d = 0; d < 8; d++)
        for (int k = 1, t = s + ray_step[d]; k <= n[d]; k++, t += ray_step[d]) {
            if (t < 0 || t > 63) __builtin_unreachable();
            to_piece[t][7 - d][c] = static_cast<std::int8_t>(k + beyond[d]);
        }
}

// The step of the piece walk of colour c from square sq: the next colour-c
// piece east on the same rank, or the a-file square of the next rank.
inline int walk_next(int sq, int c) { return sq + to_piece[sq][EAST][c]; }
