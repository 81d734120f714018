// Geometry of the 64-square board: directions, offsets, edge distances, the
// direction between two squares, and to_piece, the distance along every ray
// to the nearest piece of each colour. to_piece is read from the set of squares
// each colour occupies, which lift_piece and drop_piece keep in step with
// board: a piece moving changes one bit, where a table of distances would
// rewrite every square that sees it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "position/board.h"

// Ray directions 0..7 (7 - d is the opposite of d), then the eight knight jumps.
constexpr int dir[16][2] = {
    {1, 0}, {1, 1}, {0, 1},  {-1, 1}, {1, -1},  {0, -1},  {-1, -1}, {-1, 0},
    {2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}, {1, -2},  {2, -1},
};
constexpr int EAST = 0, NORTH_EAST = 1, NORTH = 2, NORTH_WEST = 3;
constexpr int SOUTH_EAST = 4, SOUTH = 5, SOUTH_WEST = 6, WEST = 7;
constexpr int ROOK_LINES = 0xA5;    // directions 0, 2, 5, 7
constexpr int BISHOP_LINES = 0x5A;  // directions 1, 3, 4, 6

extern int dir_offset[16][8];            // [direction][steps] -> square difference
extern std::int8_t to_edge[64][16];      // [square][direction] -> whole steps on the board
extern std::int8_t inverse_dir[64][64];  // [from][to] -> direction, or -1

// Fills dir_offset from dir (the first step of NEW's geometry).
void fill_dir_offset();

// Computes to_edge and inverse_dir and empties the occupancy (to_piece in its empty-board state).
void init_tables(position &pos);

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

// The squares beyond sq along ray d, up to the edge, as a set of squares.
constexpr auto ray_mask = [] {
    std::array<std::array<std::uint64_t, 8>, 64> t{};
    for (int sq = 0; sq < 64; sq++)
        for (int d = 0; d < 8; d++)
            for (int k = 1, s = sq + ray_step[d]; k <= ray_edge[sq][d]; k++, s += ray_step[d])
                t[sq][d] |= std::uint64_t{1} << s;
    return t;
}();

// Steps between two squares on one line (the larger of the file and rank distances).
constexpr auto line_steps = [] {
    std::array<std::array<std::int8_t, 64>, 64> t{};
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            const int df = (a & 7) > (b & 7) ? (a & 7) - (b & 7) : (b & 7) - (a & 7);
            const int dr = (a >> 3) > (b >> 3) ? (a >> 3) - (b >> 3) : (b >> 3) - (a >> 3);
            t[a][b] = static_cast<std::int8_t>(df > dr ? df : dr);
        }
    return t;
}();

// The sets of one square each.
constexpr auto square_bits = [] {
    std::array<std::uint64_t, 64> t{};
    for (int sq = 0; sq < 64; sq++) t[sq] = std::uint64_t{1} << sq;
    return t;
}();

// The set of one square: a shift on the 64-bit build, a table read on the
// 32-bit one, where a 64-bit shift by a variable count takes several steps.
constexpr std::uint64_t square_bit(int sq) {
    if constexpr (sizeof(void *) >= 8) return std::uint64_t{1} << sq;
    return square_bits[sq];
}

// The lowest and the highest square of a non-empty set. The 32-bit build
// scans the two halves itself rather than call the library's 64-bit scans.
inline int lowest_square(std::uint64_t m) {
    if constexpr (sizeof(void *) >= 8) return std::countr_zero(m);
    const auto low = static_cast<std::uint32_t>(m);
    return low ? std::countr_zero(low) : 32 + std::countr_zero(static_cast<std::uint32_t>(m >> 32));
}
inline int highest_square(std::uint64_t m) {
    if constexpr (sizeof(void *) >= 8) return 63 - std::countl_zero(m);
    const auto high = static_cast<std::uint32_t>(m >> 32);
    return high ? 63 - std::countl_zero(high) : 31 - std::countl_zero(static_cast<std::uint32_t>(m));
}

// The number of squares of a set. The portable builds have no
// population-count instruction, and the library's call is slower than
// counting in halves of 32 bits.
inline int count_squares_32(std::uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return static_cast<int>((((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}
inline int count_squares(std::uint64_t m) {
    return count_squares_32(static_cast<std::uint32_t>(m)) + count_squares_32(static_cast<std::uint32_t>(m >> 32));
}

// Loops over a set of squares step through it in machine words: the whole set
// on the 64-bit build, each 32-bit half on the 32-bit one, where stepping a
// 64-bit word takes pairs of instructions. Squares come in ascending order:
//     for (int base = 0; base < 64; base += SET_WORD_BITS)
//         for (set_word w = set_word_at(set, base); w; w &= w - 1) visit(base + std::countr_zero(w));
using set_word = std::conditional_t<(sizeof(void *) >= 8), std::uint64_t, std::uint32_t>;
constexpr int SET_WORD_BITS = 8 * sizeof(set_word);
constexpr set_word set_word_at(std::uint64_t set, int first) { return static_cast<set_word>(set >> first); }

// The nearest square of the non-empty set m along ray d from a square:
// directions 0..3 step upwards (the lowest member), 4..7 downwards (the highest).
inline int nearest_on_ray(std::uint64_t m, int d) { return d < 4 ? lowest_square(m) : highest_square(m); }

// to_piece(sq, d, c): the steps from sq along ray d to the nearest piece of
// colour c, or to_edge + 1 when there is none. The attack tests and the
// generators ask the sets directly for the nearest piece; this is the
// distance itself, for the walk below and for checking the sets against board.
inline int to_piece(const position &pos, int sq, int d, int c) {
    const std::uint64_t m = ray_mask[sq][d] & pos.occupied[c];
    return m ? line_steps[sq][nearest_on_ray(m, d)] : ray_edge[sq][d] + 1;
}

// The squares from sq along ray d before the first piece of the set `all`
// (both colours' pieces, as a caller reading many runs takes it once), or the edge.
inline int empty_run(int sq, int d, std::uint64_t all) {
    const std::uint64_t m = ray_mask[sq][d] & all;
    return m ? line_steps[sq][nearest_on_ray(m, d)] - 1 : ray_edge[sq][d];
}

// The 32-bit build changes one bit of a set in the 32-bit half that holds it
// (squares 0..31 in the low half on this little-endian machine) instead of
// in both halves; the type may alias the set, as the compilers define it.
using set_half = std::uint32_t __attribute__((may_alias));
static_assert(std::endian::native == std::endian::little);

// A piece of colour c arrives on s (the caller changes board itself).
inline void drop_piece(position &pos, int s, int c) {
    if constexpr (sizeof(void *) >= 8)
        pos.occupied[c] |= square_bit(s);
    else
        reinterpret_cast<set_half *>(&pos.occupied[c])[s >> 5] |= std::uint32_t{1} << (s & 31);
}

// A piece of colour c leaves s (the caller changes board itself).
inline void lift_piece(position &pos, int s, int c) {
    if constexpr (sizeof(void *) >= 8)
        pos.occupied[c] &= ~square_bit(s);
    else
        reinterpret_cast<set_half *>(&pos.occupied[c])[s >> 5] &= ~(std::uint32_t{1} << (s & 31));
}

// The step of the piece walk of colour c from square sq: the next colour-c
// piece east on the same rank, or the a-file square of the next rank. The
// piece loops step through the occupancy sets instead, in the same order.
inline int walk_next(const position &pos, int sq, int c) { return sq + to_piece(pos, sq, EAST, c); }
