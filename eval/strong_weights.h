// The strong evaluation's weights in centipawns, each a middle-game and an
// endgame value that the phase blends. The evaluation is linear in the
// weights of strong_weight_set, which the tuner (tools/texel) fits and
// writes back between the clang-format lines below; the numbers after them
// count otherwise (a table, a square, a scale) and stay as they are.
#pragma once

struct weight {
    int mg, eg;
};

struct strong_weight_set {
    weight piece_value[7];       // by piece type
    weight piece_square[7][64];  // by piece type and square from the owner's side (a1 = 0)
    weight mobility[7];          // per reachable square beyond strong_mobility_base, by piece type
    weight rook_open_file;       // no pawn on the rook's file
    weight rook_half_open_file;  // only enemy pawns on it
    weight bishop_pair;
    weight doubled_pawn;       // a pawn with one of its own ahead on its file
    weight isolated_pawn;      // no pawn of its own on the files beside it
    weight passed_pawn[8];     // by rank from the pawn's side
    weight passed_blocked[8];  // a passed pawn's stop square taken, by rank
    weight passed_enemy_king;  // per step of the enemy king from the stop square, times rank - 2
    weight passed_own_king;    // the same for the pawn's own king
    weight shield_missing;     // a file of the king's three without a pawn ahead of it
    weight shield_pawn[3];     // the nearest such pawn one, two, or more steps ahead
    weight pawn_threat;        // a piece attacked by a pawn
    weight minor_threat;       // a rook or queen attacked by a knight or bishop
    weight rook_threat;        // a queen attacked by a rook
    weight hanging;            // a piece attacked and not defended
    weight safe_check[7];      // by the checking piece type
};
constexpr int STRONG_WEIGHT_COUNT = static_cast<int>(sizeof(strong_weight_set) / sizeof(weight));

// clang-format off
inline constexpr strong_weight_set strong_weights = {
    // piece_value
    {{0, 0}, {85, 110}, {320, 290}, {335, 310}, {470, 520}, {960, 950}, {0, 0}},
    // piece_square
    {
        {  // none
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
        },
        {  // pawn
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {-8, 0}, {-8, 0}, {0, 0}, {0, 0}, {0, 0},
            {3, 5}, {3, 5}, {3, 5}, {3, 5}, {3, 5}, {3, 5}, {3, 5}, {3, 5},
            {6, 10}, {6, 10}, {11, 10}, {21, 10}, {21, 10}, {11, 10}, {6, 10}, {6, 10},
            {9, 15}, {9, 15}, {14, 15}, {24, 15}, {24, 15}, {14, 15}, {9, 15}, {9, 15},
            {12, 20}, {12, 20}, {12, 20}, {12, 20}, {12, 20}, {12, 20}, {12, 20}, {12, 20},
            {15, 25}, {15, 25}, {15, 25}, {15, 25}, {15, 25}, {15, 25}, {15, 25}, {15, 25},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
        },
        {  // knight
            {-25, -12}, {-25, -12}, {-25, -12}, {-25, -12}, {-25, -12}, {-25, -12}, {-25, -12}, {-25, -12},
            {-15, -12}, {-5, -4}, {-5, -4}, {-5, -4}, {-5, -4}, {-5, -4}, {-5, -4}, {-15, -12},
            {-15, -12}, {-5, -4}, {5, 4}, {5, 4}, {5, 4}, {5, 4}, {-5, -4}, {-15, -12},
            {-15, -12}, {-5, -4}, {5, 4}, {15, 12}, {15, 12}, {5, 4}, {-5, -4}, {-15, -12},
            {-15, -12}, {-5, -4}, {5, 4}, {15, 12}, {15, 12}, {5, 4}, {-5, -4}, {-15, -12},
            {-15, -12}, {-5, -4}, {5, 4}, {5, 4}, {5, 4}, {5, 4}, {-5, -4}, {-15, -12},
            {-15, -12}, {-5, -4}, {-5, -4}, {-5, -4}, {-5, -4}, {-5, -4}, {-5, -4}, {-15, -12},
            {-15, -12}, {-15, -12}, {-15, -12}, {-15, -12}, {-15, -12}, {-15, -12}, {-15, -12}, {-15, -12},
        },
        {  // bishop
            {-8, -6}, {-8, -6}, {-8, -6}, {-8, -6}, {-8, -6}, {-8, -6}, {-8, -6}, {-8, -6},
            {0, -6}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {0, -6},
            {0, -6}, {4, -1}, {8, 4}, {8, 4}, {8, 4}, {8, 4}, {4, -1}, {0, -6},
            {0, -6}, {4, -1}, {8, 4}, {12, 9}, {12, 9}, {8, 4}, {4, -1}, {0, -6},
            {0, -6}, {4, -1}, {8, 4}, {12, 9}, {12, 9}, {8, 4}, {4, -1}, {0, -6},
            {0, -6}, {4, -1}, {8, 4}, {8, 4}, {8, 4}, {8, 4}, {4, -1}, {0, -6},
            {0, -6}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {0, -6},
            {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6},
        },
        {  // rook
            {0, 0}, {0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0},
            {0, 0}, {0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0},
            {15, 10}, {15, 10}, {15, 10}, {20, 10}, {20, 10}, {15, 10}, {15, 10}, {15, 10},
            {0, 0}, {0, 0}, {0, 0}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, {0, 0},
        },
        {  // queen
            {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6},
            {-2, -6}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {-2, -6},
            {-2, -6}, {0, -1}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {0, -1}, {-2, -6},
            {-2, -6}, {0, -1}, {2, 4}, {4, 9}, {4, 9}, {2, 4}, {0, -1}, {-2, -6},
            {-2, -6}, {0, -1}, {2, 4}, {4, 9}, {4, 9}, {2, 4}, {0, -1}, {-2, -6},
            {-2, -6}, {0, -1}, {2, 4}, {2, 4}, {2, 4}, {2, 4}, {0, -1}, {-2, -6},
            {-2, -6}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {-2, -6},
            {-2, -6}, {-2, -6}, {-2, -6}, {-2, -6}, {-2, -6}, {-2, -6}, {-2, -6}, {-2, -6},
        },
        {  // king
            {20, -20}, {30, -20}, {10, -20}, {0, -20}, {0, -20}, {10, -20}, {30, -20}, {20, -20},
            {5, -20}, {5, -8}, {-10, -8}, {-20, -8}, {-20, -8}, {-10, -8}, {5, -8}, {5, -20},
            {-30, -20}, {-30, -8}, {-30, 4}, {-30, 4}, {-30, 4}, {-30, 4}, {-30, -8}, {-30, -20},
            {-40, -20}, {-40, -8}, {-40, 4}, {-40, 16}, {-40, 16}, {-40, 4}, {-40, -8}, {-40, -20},
            {-50, -20}, {-50, -8}, {-50, 4}, {-50, 16}, {-50, 16}, {-50, 4}, {-50, -8}, {-50, -20},
            {-60, -20}, {-60, -8}, {-60, 4}, {-60, 4}, {-60, 4}, {-60, 4}, {-60, -8}, {-60, -20},
            {-70, -20}, {-70, -8}, {-70, -8}, {-70, -8}, {-70, -8}, {-70, -8}, {-70, -8}, {-70, -20},
            {-80, -20}, {-80, -20}, {-80, -20}, {-80, -20}, {-80, -20}, {-80, -20}, {-80, -20}, {-80, -20},
        },
    },
    // mobility
    {{0, 0}, {0, 0}, {4, 4}, {5, 5}, {2, 4}, {1, 2}, {0, 0}},
    // rook_open_file
    {25, 10},
    // rook_half_open_file
    {12, 6},
    // bishop_pair
    {30, 50},
    // doubled_pawn
    {-10, -20},
    // isolated_pawn
    {-10, -15},
    // passed_pawn
    {{0, 0}, {5, 10}, {10, 15}, {15, 25}, {25, 45}, {45, 75}, {70, 120}, {0, 0}},
    // passed_blocked
    {{0, 0}, {0, 0}, {0, 0}, {-5, -8}, {-8, -15}, {-15, -25}, {-23, -40}, {0, 0}},
    // passed_enemy_king
    {0, 5},
    // passed_own_king
    {0, -2},
    // shield_missing
    {-15, 0},
    // shield_pawn
    {{10, 0}, {4, 0}, {-8, 0}},
    // pawn_threat
    {60, 40},
    // minor_threat
    {40, 30},
    // rook_threat
    {35, 20},
    // hanging
    {25, 20},
    // safe_check
    {{0, 0}, {0, 0}, {30, 0}, {20, 0}, {35, 0}, {30, 0}, {0, 0}},
};
// clang-format on

// A piece's share of the middle game: 24 with all of them on the board.
constexpr int strong_phase_weight[7] = {0, 0, 1, 1, 2, 4, 0};
// The reachable squares at which mobility scores nothing, by piece type.
constexpr int strong_mobility_base[7] = {0, 0, 4, 6, 7, 14, 0};
// The weight of an attack on a square next to the enemy king, by piece
// type; the king's danger is the square of their sum over a divisor, up to a cap.
constexpr int strong_king_attack_weight[7] = {0, 0, 2, 2, 3, 5, 0};
constexpr int strong_king_danger_divisor = 4;
constexpr int strong_king_danger_cap = 500;
// The divisor of the score where the stronger side has no pawns and at most
// a minor piece more.
constexpr int STRONG_DRAWISH_DIVISOR = 8;
// What the side to move gains by its turn.
constexpr int strong_tempo = 10;
