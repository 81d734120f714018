// Geometry of the 64-square board: directions, offsets, edge distances, the
// direction between two squares, and to_piece, the distance along every ray
// to the nearest piece of each colour, kept exact by lift_piece/drop_piece.
#pragma once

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

// A piece of colour c arrives on s: squares that looked past s now see it.
inline void drop_piece(int s, int c) {
    for (int d = 0; d < 8; d++) {
        int n = to_edge[s][d] < to_piece[s][d][c] ? to_edge[s][d] : to_piece[s][d][c];
        const int back = 7 - d;
        for (int k = 1; k <= n; k++) to_piece[s + dir_offset[d][k]][back][c] = static_cast<std::int8_t>(k);
    }
}

// A piece of colour c leaves s: squares that saw it now see what s sees beyond.
inline void lift_piece(int s, int c) {
    for (int d = 0; d < 8; d++) {
        int n = to_edge[s][d] < to_piece[s][d][c] ? to_edge[s][d] : to_piece[s][d][c];
        const int back = 7 - d;
        const int beyond = to_piece[s][back][c];
        for (int k = 1; k <= n; k++) to_piece[s + dir_offset[d][k]][back][c] += static_cast<std::int8_t>(beyond);
    }
}

// The step of the piece walk of colour c from square sq: the next colour-c
// piece east on the same rank, or the a-file square of the next rank.
inline int walk_next(int sq, int c) { return sq + to_piece[sq][EAST][c]; }
