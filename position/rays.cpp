#include "position/rays.h"

int dir_offset[16][8];
std::int8_t to_edge[64][16];
std::int8_t inverse_dir[64][64];

// dir_offset[d][s]: the square difference of s steps along direction d.
void fill_dir_offset() {
    for (int d = 0; d < 16; d++)
        for (int s = 0; s < 8; s++) dir_offset[d][s] = s * (dir[d][0] + 8 * dir[d][1]);
}

// to_edge by counting steps, an empty board (no square occupied), inverse_dir from the rays and jumps.
void init_tables(position &pos) {
    for (int d = 0; d < 16; d++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                int k = 0;
                while (x + (k + 1) * dir[d][0] >= 0 && x + (k + 1) * dir[d][0] <= 7 && y + (k + 1) * dir[d][1] >= 0 &&
                       y + (k + 1) * dir[d][1] <= 7)
                    k++;
                to_edge[8 * y + x][d] = static_cast<std::int8_t>(k);
            }
    pos.occupied[BLACK] = pos.occupied[WHITE] = 0;
    for (auto &row : inverse_dir)
        for (auto &v : row) v = -1;
    for (int sq = 0; sq < 64; sq++)
        for (int d = 0; d < 8; d++) {
            for (int k = 1; k <= to_edge[sq][d]; k++)
                inverse_dir[sq][sq + dir_offset[d][k]] = static_cast<std::int8_t>(d);
            if (to_edge[sq][8 + d] != 0) inverse_dir[sq][sq + dir_offset[8 + d][1]] = static_cast<std::int8_t>(8 + d);
        }
}
