#include "eval/eval.h"

#include <array>

#include "eval/eval_tables.h"
#include "position/board.h"
#include "position/game.h"
#include "position/rays.h"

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

// One colour's share of the evaluation.
struct side_terms {
    int pos;  // eighths of a centipawn
    int mat;
    int attack_weight;
    // Files holding pawns (and two or more) by bit file + 1; the rear pawn's
    // rank by index file + 1, so that files -1 and 8 are empty sentinels.
    unsigned pawn_files;
    unsigned pawn_doubled;
    int pawn_rear[10];
};

// Colour c's pieces, in the order of its walk (its empty a-file squares add
// nothing): material, piece squares, mobility, nearness to the enemy king,
// and the pawn files for the terms that follow.
template <int c>
void piece_terms(side_terms &t, std::uint64_t all, bool queen_active) {
    const int enemy_king = king_pos[1 - c];
    int pos = 0, mat = 0, weight = -2;
    unsigned files = 0, doubled = 0;
    for (int &r : t.pawn_rear) r = 0;
    for (int base = 0; base < 64; base += SET_WORD_BITS)
        for (set_word w = set_word_at(occupied[c], base); w; w &= w - 1) {
            const int sq = base + std::countr_zero(w);
            const int p = board[sq][c];
            mat += piece_val[p];
            pos += piece_square[c][p][sq];
            switch (p) {
            case PAWN: {
                const int f = (sq & 7) + 1;
                const int r = c == WHITE ? sq >> 3 : 7 - (sq >> 3);
                const unsigned bit = 1u << f;
                doubled |= files & bit;
                files |= bit;
                const int rear = t.pawn_rear[f];
                t.pawn_rear[f] = ((rear == 0) | (r < rear)) ? r : rear;
                break;
            }
            case KNIGHT:
                pos += knight_to_king[distance_index(sq, enemy_king)];
                weight += 1;
                break;
            case BISHOP:
                pos += bishop_control[empty_run(sq, NORTH_EAST, all) + empty_run(sq, SOUTH_WEST, all) +
                                      empty_run(sq, NORTH_WEST, all) + empty_run(sq, SOUTH_EAST, all)];
                weight += 1;
                break;
            case ROOK:
                pos += rook_to_king[distance_index(sq, enemy_king)] +
                       rook_control[empty_run(sq, EAST, all) + empty_run(sq, WEST, all) + empty_run(sq, NORTH, all) +
                                    empty_run(sq, SOUTH, all)];
                weight += 1;
                break;
            case QUEEN:
                if (queen_active) {
                    int m = 0;
                    for (int d = 0; d < 8; d++) m += empty_run(sq, d, all);
                    pos += queen_to_king[distance_index(sq, enemy_king)] + queen_control[m];
                    weight += 3;
                } else {
                    pos -= 600;
                }
                break;
            default: break;
            }
        }
    t.pos = pos;
    t.mat = mat;
    t.attack_weight = weight;
    t.pawn_files = files;
    t.pawn_doubled = doubled;
}

}  // namespace

int move_count = 0;

// Centipawns for the side to move: material, piece squares, mobility, nearness
// to the enemy king, pawn files and king shelter.
int mid_game_eval() {
    const std::uint64_t all = occupied[BLACK] | occupied[WHITE];
    const bool queen_active = move_count <= 14;
    side_terms side[2];
    piece_terms<BLACK>(side[BLACK], all, queen_active);
    piece_terms<WHITE>(side[WHITE], all, queen_active);

    // Pawn files: isolated, doubled, and rear pawns one rank behind a neighbour's.
    for (side_terms &t : side) {
        t.pos += isolated_files[t.pawn_files >> 1] + doubled_files[t.pawn_doubled >> 1];
        int behind = 0;
        for (int f = 1; f <= 8; f++) {
            const int next = t.pawn_rear[f] + 1;
            behind += (next == t.pawn_rear[f + 1]) + (next == t.pawn_rear[f - 1]);
        }
        t.pos += 80 * behind;
    }

    // King shelter, weighted by the opponent's attackers.
    for (int c = BLACK; c <= WHITE; c++) {
        const int k = king_pos[c];
        const unsigned single = side[c].pawn_files & ~side[c].pawn_doubled;
        const int u = shelter_gaps[(single >> (k & 7)) & 7];
        const int weight = side[1 - c].attack_weight > 0 ? side[1 - c].attack_weight : 0;
        side[c].pos += weight * (king_sq[flip[c][k]] - 16 * u);
    }

    const int stm = hist[move_num].flags & FLAG_WHITE;
    const int s_stm = side[stm].pos / 8 + side[stm].mat;
    const int s_other = side[1 - stm].pos / 8 + side[1 - stm].mat;
    return s_stm - s_other;
}
