// The evaluation's tables. Positional values are in eighths of a centipawn,
// material in whole centipawns.
#pragma once

#include <array>

#include "position/board.h"
#include "position/game.h"

using row64 = std::array<int, 64>;

// The tables are laid out as boards, eight squares a row.
// clang-format off

// Material by piece type EMPTY..KING; the king counts nothing.
constexpr std::array<int, 7> piece_val = {0, 100, 300, 300, 500, 900, 0};

// Square -> table index t: row 0 of t is the side's promotion rank, row 7 its
// own back rank, files keep their order for both colours.
constexpr std::array<row64, 2> flip = [] {
    std::array<row64, 2> f{};
    for (int sq = 0; sq < 64; sq++) {
        f[BLACK][sq] = sq;
        f[WHITE][sq] = (7 - (sq >> 3)) * 8 + (sq & 7);
    }
    return f;
}();

// Piece-square values by piece type and t; queen and king have none.
constexpr std::array<row64, 7> square_val = {{
    {},  // EMPTY
    {    // PAWN
        0,   0,   0,   0,   0,   0,   0,   0,
        -12, -8,  202, 286, 424, 114, -8,  -12,
        -14, -10, 172, 248, 360, 94,  -10, -14,
        -14, -12, 140, 200, 296, 76,  -12, -14,
        -14, -14, 110, 158, 232, 58,  -14, -14,
        -16, -14, 78,  114, 116, 40,  -14, -16,
        -16, -16, 56,  70,  40,  22,  -16, -16,
        0,   0,   0,   0,   0,   0,   0,   0,
    },
    {  // KNIGHT
        -102, -78,  -52,  -26,  -26,  -52,  -78,  -102,
        -78,  -52,  -26,  0,    0,    -26,  -52,  -78,
        -52,  -26,  0,    26,   26,   0,    -26,  -52,
        -26,  0,    26,   52,   52,   26,   0,    -26,
        -26,  0,    26,   52,   52,   26,   0,    -26,
        -52,  -26,  0,    26,   26,   0,    -26,  -52,
        -78,  -52,  -26,  0,    0,    -26,  -52,  -78,
        -178, -152, -126, -102, -102, -126, -152, -178,
    },
    {  // BISHOP
        160, 0,   0,   0,   0,   0,   0,   160,
        0,   160, 0,   0,   0,   0,   160, 0,
        0,   0,   160, 0,   0,   160, 0,   0,
        0,   0,   0,   160, 160, 0,   0,   0,
        0,   0,   0,   160, 160, 0,   0,   0,
        0,   0,   160, -40, -40, 160, 0,   0,
        0,   160, 0,   0,   0,   0,   160, 0,
        160, 0,   -88, 0,   0,   -88, 0,   160,
    },
    {  // ROOK: the rank before promotion
        0,   0,   0,   0,   0,   0,   0,   0,
        176, 176, 176, 176, 176, 176, 176, 176,
        0,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,   0,   0,   0,
    },
    {},  // QUEEN
    {},  // KING
}};

// Nearness to the enemy king, indexed by |sq - king square| (a square-number
// difference, not a distance): with a = i / 8 and b = i % 8, the knight's
// entry is G[a + b], the rook's -H[min(a, b)], the queen's -Q[min(a, b)].
constexpr std::array<int, 15> knight_near = {48, 38, 30, 20, 10, 0, -10, -20, -30, -38, -48, -58, -68, -78, -86};
constexpr std::array<int, 8> rook_near = {0, 14, 26, 38, 52, 64, 78, 90};
constexpr std::array<int, 8> queen_near = {0, 6, 14, 20, 26, 32, 38, 46};

constexpr row64 knight_to_king = [] {
    row64 t{};
    for (int i = 0; i < 64; i++) t[i] = knight_near[i / 8 + i % 8];
    return t;
}();

constexpr row64 rook_to_king = [] {
    row64 t{};
    for (int i = 0; i < 64; i++) t[i] = -rook_near[i / 8 < i % 8 ? i / 8 : i % 8];
    return t;
}();

// Entries 41 and 49 hold -3 where the rule gives -6.
constexpr row64 queen_to_king = [] {
    row64 t{};
    for (int i = 0; i < 64; i++) t[i] = -queen_near[i / 8 < i % 8 ? i / 8 : i % 8];
    t[41] = -3;
    t[49] = -3;
    return t;
}();

// Mobility by the number of empty squares the piece sees.
constexpr std::array<int, 17> bishop_control = {-134, -116, -96, -78, -58, -38, -20, 0,  20,
                                                38,   58,   78,  96,  116, 134, 154, 174};
constexpr std::array<int, 17> rook_control = {0, 14, 26, 38, 52, 64, 78, 90, 102, 116, 128, 142, 154, 166, 180, 192, 206};
constexpr std::array<int, 34> queen_control = {0,   6,   14,  20,  26,  32,  38,  46,  52,  58,  64,  70,
                                               78,  84,  90,  96,  102, 110, 116, 122, 128, 134, 142, 148,
                                               154, 160, 166, 174, 180, 186, 192, 198, 206, 212};

// King placement by t, before the weighting by the opponent's attackers.
constexpr row64 king_sq = {
    -25, -25, -25, -25, -25, -25, -25, -25,
    -25, -25, -25, -25, -25, -25, -25, -25,
    -25, -25, -25, -25, -25, -25, -25, -25,
    -25, -25, -25, -25, -25, -25, -25, -25,
    -25, -25, -25, -25, -25, -25, -25, -25,
    -25, -25, -25, -25, -25, -25, -25, -25,
    0,   0,   -25, -25, -25, -25, 0,   0,
    0,   100, -25, -25, -25, -25, 100, 0,
};
// clang-format on
