// The squares each piece attacks, as sets: constant tables for the jumping
// pieces and the pawns, and the sliders' lines up to the first piece.
#pragma once

#include <array>
#include <cstdint>

#include "position/board.h"
#include "position/rays.h"

// The squares a knight (steps 8..15 of dir) or a king (0..7) attacks from sq.
constexpr auto step_attacks = [] {
    std::array<std::array<std::uint64_t, 64>, 2> t{};  // [0] king, [1] knight
    for (int sq = 0; sq < 64; sq++)
        for (int d = 0; d < 16; d++) {
            const int x = (sq & 7) + dir[d][0], y = (sq >> 3) + dir[d][1];
            if (x >= 0 && x < 8 && y >= 0 && y < 8) t[d >= 8][sq] |= std::uint64_t{1} << (y * 8 + x);
        }
    return t;
}();
inline std::uint64_t king_attacks(int sq) { return step_attacks[0][sq]; }
inline std::uint64_t knight_attacks(int sq) { return step_attacks[1][sq]; }

// The squares a pawn of colour c on sq attacks.
constexpr auto pawn_attack_sets = [] {
    std::array<std::array<std::uint64_t, 64>, 2> t{};
    for (int sq = 0; sq < 64; sq++) {
        const int x = sq & 7, y = sq >> 3;
        for (int c = BLACK; c <= WHITE; c++) {
            const int ny = c == WHITE ? y + 1 : y - 1;
            if (ny < 0 || ny > 7) continue;
            if (x > 0) t[c][sq] |= std::uint64_t{1} << (ny * 8 + x - 1);
            if (x < 7) t[c][sq] |= std::uint64_t{1} << (ny * 8 + x + 1);
        }
    }
    return t;
}();
inline std::uint64_t pawn_attacks(int c, int sq) { return pawn_attack_sets[c][sq]; }

// The squares along ray d from sq up to and including the first piece of `all`.
inline std::uint64_t ray_attacks(int sq, int d, std::uint64_t all) {
    std::uint64_t m = ray_mask[sq][d];
    const std::uint64_t blockers = m & all;
    if (blockers) m ^= ray_mask[nearest_on_ray(blockers, d)][d];
    return m;
}
inline std::uint64_t bishop_attacks(int sq, std::uint64_t all) {
    return ray_attacks(sq, NORTH_EAST, all) | ray_attacks(sq, NORTH_WEST, all) | ray_attacks(sq, SOUTH_EAST, all) |
           ray_attacks(sq, SOUTH_WEST, all);
}
inline std::uint64_t rook_attacks(int sq, std::uint64_t all) {
    return ray_attacks(sq, NORTH, all) | ray_attacks(sq, SOUTH, all) | ray_attacks(sq, EAST, all) |
           ray_attacks(sq, WEST, all);
}

// The squares piece type p of colour c on sq attacks, with `all` occupied.
inline std::uint64_t piece_attacks(int p, int c, int sq, std::uint64_t all) {
    switch (p) {
    case PAWN: return pawn_attacks(c, sq);
    case KNIGHT: return knight_attacks(sq);
    case BISHOP: return bishop_attacks(sq, all);
    case ROOK: return rook_attacks(sq, all);
    case QUEEN: return bishop_attacks(sq, all) | rook_attacks(sq, all);
    case KING: return king_attacks(sq);
    default: return 0;
    }
}

// The piece type on sq, of either colour (EMPTY when there is none).
inline int piece_on(const position &pos, int sq) { return pos.board[sq][WHITE] | pos.board[sq][BLACK]; }

// Every piece of either colour among `all` that attacks sq.
inline std::uint64_t attackers_of(const position &pos, int sq, std::uint64_t all) {
    std::uint64_t found = 0;
    for (std::uint64_t m = knight_attacks(sq) & all; m; m &= m - 1)
        if (piece_on(pos, lowest_square(m)) == KNIGHT) found |= m & (~m + 1);
    for (std::uint64_t m = king_attacks(sq) & all; m; m &= m - 1)
        if (piece_on(pos, lowest_square(m)) == KING) found |= m & (~m + 1);
    for (std::uint64_t m = bishop_attacks(sq, all) & all; m; m &= m - 1) {
        const int p = piece_on(pos, lowest_square(m));
        if (p == BISHOP || p == QUEEN) found |= m & (~m + 1);
    }
    for (std::uint64_t m = rook_attacks(sq, all) & all; m; m &= m - 1) {
        const int p = piece_on(pos, lowest_square(m));
        if (p == ROOK || p == QUEEN) found |= m & (~m + 1);
    }
    // A White pawn attacks sq from the squares a Black pawn on sq would attack.
    for (std::uint64_t m = pawn_attacks(BLACK, sq) & pos.occupied[WHITE] & all; m; m &= m - 1)
        if (pos.board[lowest_square(m)][WHITE] == PAWN) found |= m & (~m + 1);
    for (std::uint64_t m = pawn_attacks(WHITE, sq) & pos.occupied[BLACK] & all; m; m &= m - 1)
        if (pos.board[lowest_square(m)][BLACK] == PAWN) found |= m & (~m + 1);
    return found;
}
