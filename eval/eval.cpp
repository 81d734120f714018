#include "eval/eval.h"

#include <array>

#include "eval/eval_tables.h"
#include "position/board.h"
#include "position/rays.h"
#include "search/root.h"

namespace {

inline int distance_index(int a, int b) { return a > b ? a - b : b - a; }

// square_val with each colour's flip applied: [colour][piece type][square].
constexpr auto piece_square = [] {
    std::array<std::array<row64, 7>, 2> t{};
    for (int c = BLACK; c <= WHITE; c++)
        for (int p = EMPTY; p <= KING; p++)
            for (int sq = 0; sq < 64; sq++) t[c][p][sq] = square_val[p][flip[c][sq]];
    return t;
}();

// Pawn-file terms in eighths by the eight-bit set of files holding pawns:
// isolated files (no pawn on either neighbour, counted for every file).
constexpr std::array<int, 256> isolated_files = [] {
    std::array<int, 256> t{};
    for (unsigned m = 0; m < 256; m++) {
        const unsigned w = m << 1;
        const unsigned free_files = ~((w << 1) | (w >> 1)) & 0x1FEu;
        for (unsigned b = free_files; b; b &= b - 1) t[m] -= 160;
    }
    return t;
}();

// Files holding two or more pawns, by the eight-bit set of such files.
constexpr std::array<int, 256> doubled_files = [] {
    std::array<int, 256> t{};
    for (unsigned m = 0; m < 256; m++)
        for (unsigned b = m; b; b &= b - 1) t[m] -= 64;
    return t;
}();

// King shelter's count of uncovered files from three bits, low bit the file to
// the king's left, set where that file holds exactly one pawn; the king's own
// file counts twice.
constexpr std::array<int, 8> shelter_gaps = [] {
    std::array<int, 8> t{};
    for (int i = 0; i < 8; i++) t[i] = !(i & 1) + 2 * !(i & 2) + !(i & 4);
    return t;
}();

}  // namespace

// Centipawns for the side to move: material, piece squares, mobility, nearness
// to the enemy king, pawn files and king shelter.
int mid_game_eval() {
    int pos[2] = {0, 0};  // eighths of a centipawn
    int mat[2] = {0, 0};
    int attack_weight[2] = {-2, -2};
    // Files holding pawns (and two or more) by bit file + 1; rear ranks by index
    // file + 1, so that files -1 and 8 are empty sentinels.
    unsigned pawn_files[2] = {0, 0};
    unsigned pawn_doubled[2] = {0, 0};
    int pawn_rear[10][2] = {};
    const bool queen_active = move_count <= 14;

    // Pieces, in the order of each colour's walk (its empty a-file squares add nothing).
    const auto piece = [&](int c, int sq) {
        const int enemy_king = king_pos[1 - c];
        const int p = board[sq][c];
        mat[c] += piece_val[p];
        pos[c] += piece_square[c][p][sq];
        switch (p) {
        case PAWN: {
            const int f = (sq & 7) + 1;
            const int r = c == WHITE ? sq >> 3 : 7 - (sq >> 3);
            const unsigned bit = 1u << f;
            pawn_doubled[c] |= pawn_files[c] & bit;
            pawn_files[c] |= bit;
            const int rear = pawn_rear[f][c];
            pawn_rear[f][c] = ((rear == 0) | (r < rear)) ? r : rear;
            break;
        }
        case KNIGHT:
            pos[c] += knight_to_king[distance_index(sq, enemy_king)];
            attack_weight[c] += 1;
            break;
        case BISHOP:
            pos[c] += bishop_control[empty_run(sq, NORTH_EAST) + empty_run(sq, SOUTH_WEST) + empty_run(sq, NORTH_WEST) +
                                     empty_run(sq, SOUTH_EAST)];
            attack_weight[c] += 1;
            break;
        case ROOK:
            pos[c] += rook_to_king[distance_index(sq, enemy_king)] +
                      rook_control[empty_run(sq, EAST) + empty_run(sq, WEST) + empty_run(sq, NORTH) + empty_run(sq, SOUTH)];
            attack_weight[c] += 1;
            break;
        case QUEEN:
            if (queen_active) {
                int m = 0;
                for (int d = 0; d < 8; d++) m += empty_run(sq, d);
                pos[c] += queen_to_king[distance_index(sq, enemy_king)] + queen_control[m];
                attack_weight[c] += 3;
            } else {
                pos[c] -= 600;
            }
            break;
        default:
            break;
        }
    };
    for (int c = BLACK; c <= WHITE; c++)
        for (std::uint64_t rest = occupied[c]; rest; rest &= rest - 1) piece(c, lowest_square(rest));

    // Pawn files: isolated, doubled, and rear pawns one rank behind a neighbour's.
    for (int c = BLACK; c <= WHITE; c++) {
        pos[c] += isolated_files[pawn_files[c] >> 1] + doubled_files[pawn_doubled[c] >> 1];
        int behind = 0;
        for (int f = 1; f <= 8; f++) {
            const int next = pawn_rear[f][c] + 1;
            behind += (next == pawn_rear[f + 1][c]) + (next == pawn_rear[f - 1][c]);
        }
        pos[c] += 80 * behind;
    }

    // King shelter, weighted by the opponent's attackers.
    for (int c = BLACK; c <= WHITE; c++) {
        const int k = king_pos[c];
        const unsigned single = pawn_files[c] & ~pawn_doubled[c];
        const int u = shelter_gaps[(single >> (k & 7)) & 7];
        const int weight = attack_weight[1 - c] > 0 ? attack_weight[1 - c] : 0;
        pos[c] += weight * (king_sq[flip[c][k]] - 16 * u);
    }

    const int stm = hist[move_num].flags & FLAG_WHITE;
    const int s_stm = pos[stm] / 8 + mat[stm];
    const int s_other = pos[1 - stm] / 8 + mat[1 - stm];
    return s_stm - s_other;
}
