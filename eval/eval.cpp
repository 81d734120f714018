#include "eval/eval.h"

#include "eval/eval_tables.h"
#include "position/board.h"
#include "position/rays.h"
#include "search/root.h"

namespace {

// Empty squares from sq in ray direction d before the first piece or the edge.
inline int run(int sq, int d) {
    const int b = to_piece[sq][d][BLACK];
    const int w = to_piece[sq][d][WHITE];
    return (b < w ? b : w) - 1;
}

inline int distance_index(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

// Centipawns for the side to move: material, piece squares, mobility, nearness
// to the enemy king, pawn files and king shelter.
int mid_game_eval() {
    int pos[2] = {0, 0};  // eighths of a centipawn
    int mat[2] = {0, 0};
    int attack_weight[2] = {-2, -2};
    // Indexed by file + 1, so that files -1 and 8 are empty sentinels.
    int pawn_count[10][2] = {};
    int pawn_rear[10][2] = {};
    const bool queen_active = move_count <= 14;

    // Pieces, through the walk of each colour.
    for (int c = BLACK; c <= WHITE; c++) {
        const int enemy_king = king_pos[1 - c];
        for (int sq = 0; sq <= 63; sq = walk_next(sq, c)) {
            const int p = board[sq][c];
            mat[c] += piece_val[p];
            pos[c] += square_val[p][flip[c][sq]];
            switch (p) {
            case PAWN: {
                const int f = (sq & 7) + 1;
                const int r = c == WHITE ? sq >> 3 : 7 - (sq >> 3);
                pawn_count[f][c]++;
                if (pawn_rear[f][c] == 0 || r < pawn_rear[f][c]) pawn_rear[f][c] = r;
                break;
            }
            case KNIGHT:
                pos[c] += knight_to_king[distance_index(sq, enemy_king)];
                attack_weight[c] += 1;
                break;
            case BISHOP:
                pos[c] += bishop_control[run(sq, NORTH_EAST) + run(sq, SOUTH_WEST) + run(sq, NORTH_WEST) +
                                         run(sq, SOUTH_EAST)];
                attack_weight[c] += 1;
                break;
            case ROOK:
                pos[c] += rook_to_king[distance_index(sq, enemy_king)] +
                          rook_control[run(sq, EAST) + run(sq, WEST) + run(sq, NORTH) + run(sq, SOUTH)];
                attack_weight[c] += 1;
                break;
            case QUEEN:
                if (queen_active) {
                    int m = 0;
                    for (int d = 0; d < 8; d++) m += run(sq, d);
                    pos[c] += queen_to_king[distance_index(sq, enemy_king)] + queen_control[m];
                    attack_weight[c] += 3;
                } else {
                    pos[c] -= 600;
                }
                break;
            default:
                break;
            }
        }
    }

    // Pawn files: isolated, doubled, and rear pawns one rank behind a neighbour's.
    for (int c = BLACK; c <= WHITE; c++) {
        for (int f = 1; f <= 8; f++) {
            if (pawn_count[f - 1][c] == 0 && pawn_count[f + 1][c] == 0) pos[c] -= 160;
            if (pawn_count[f][c] > 1) pos[c] -= 64;
            if (pawn_rear[f][c] + 1 == pawn_rear[f + 1][c]) pos[c] += 80;
            if (pawn_rear[f][c] + 1 == pawn_rear[f - 1][c]) pos[c] += 80;
        }
    }

    // King shelter, weighted by the opponent's attackers.
    for (int c = BLACK; c <= WHITE; c++) {
        const int k = king_pos[c];
        const int kf = (k & 7) + 1;
        const int u = (pawn_count[kf - 1][c] != 1) + 2 * (pawn_count[kf][c] != 1) + (pawn_count[kf + 1][c] != 1);
        const int weight = attack_weight[1 - c] > 0 ? attack_weight[1 - c] : 0;
        pos[c] += weight * (king_sq[flip[c][k]] - 16 * u);
    }

    const int stm = hist[move_num].flags & FLAG_WHITE;
    const int s_stm = pos[stm] / 8 + mat[stm];
    const int s_other = pos[1 - stm] / 8 + mat[1 - stm];
    return s_stm - s_other;
}
