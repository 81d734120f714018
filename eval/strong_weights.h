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
    weight connected_pawn[8];  // defended by a pawn of its own, or one beside it, by rank
    weight backward_pawn;      // no pawn of its own can defend it, and an enemy pawn attacks its stop square
    weight outpost[2];         // a knight, a bishop on ranks 4-6, defended by a pawn, out of enemy pawns' reach
    weight space;              // a safe centre square on ranks 2-4, twice behind an own pawn
    weight pawn_storm[3];      // an enemy pawn 1-2, 3 or 4 ranks ahead on one of the king's files
    weight passed_free[8];     // a passed pawn's stop square empty and not attacked, by rank
};
constexpr int STRONG_WEIGHT_COUNT = static_cast<int>(sizeof(strong_weight_set) / sizeof(weight));

// clang-format off
inline constexpr strong_weight_set strong_weights = {
    // piece_value
    {{0, 0}, {82, 95}, {346, 309}, {357, 331}, {474, 561}, {1124, 981}, {0, 0}},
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
            {-9, 2}, {-4, -3}, {-4, -4}, {-16, 8}, {-6, 4}, {4, 4}, {6, -5}, {-12, -3},
            {-4, 4}, {-4, -2}, {-2, -1}, {-5, 1}, {3, 6}, {2, 3}, {8, -7}, {-7, -3},
            {0, 8}, {-8, 3}, {5, -3}, {12, 1}, {16, 0}, {6, 0}, {0, 4}, {-6, 3},
            {-2, 16}, {3, 1}, {8, 3}, {13, 1}, {8, 10}, {-1, 4}, {3, 12}, {1, 3},
            {22, 15}, {21, 27}, {15, 27}, {22, 24}, {11, 30}, {36, 21}, {21, 14}, {28, 19},
            {144, -28}, {88, 28}, {55, 36}, {92, 32}, {154, 2}, {55, 27}, {89, 23}, {136, -55},
            {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
        },
        {  // knight
            {-41, -31}, {-20, -32}, {-9, -14}, {2, -26}, {-10, -9}, {-7, -13}, {-16, -32}, {-57, -46},
            {-23, -13}, {-3, -16}, {-8, -12}, {7, -3}, {10, -8}, {5, -10}, {0, -15}, {-12, -32},
            {-20, -20}, {2, 7}, {-1, 5}, {14, 14}, {3, 11}, {8, 4}, {8, 8}, {-11, -18},
            {-1, 3}, {5, 3}, {9, 26}, {22, 24}, {19, 25}, {14, 23}, {25, 7}, {7, -6},
            {-15, 5}, {3, 11}, {14, 21}, {27, 33}, {25, 28}, {26, 22}, {15, 7}, {25, -8},
            {-24, -2}, {1, 10}, {0, 23}, {34, 18}, {42, 15}, {24, 8}, {22, 14}, {-9, 2},
            {-40, -22}, {-31, 13}, {-18, -1}, {32, -1}, {17, 16}, {35, 1}, {-16, 3}, {-12, -12},
            {-122, 8}, {-67, 7}, {-47, 14}, {-24, -9}, {-5, 4}, {-147, 23}, {-58, 35}, {-107, -44},
        },
        {  // bishop
            {-19, -26}, {-3, -17}, {-3, -17}, {-2, -11}, {-6, 1}, {-11, -11}, {-24, 7}, {-7, -19},
            {6, -12}, {9, -12}, {8, -5}, {5, 2}, {9, -7}, {5, 3}, {13, -8}, {8, 8},
            {-4, 13}, {7, -1}, {15, 6}, {5, 10}, {3, 14}, {17, 3}, {3, 3}, {-1, -8},
            {-7, 1}, {7, 9}, {14, 9}, {22, 15}, {28, -1}, {7, 20}, {5, -7}, {7, 0},
            {-4, 20}, {11, 11}, {18, 15}, {47, -6}, {33, 16}, {10, 3}, {12, 23}, {-4, -2},
            {-18, 9}, {-7, 26}, {11, 11}, {23, 9}, {22, -2}, {25, 14}, {8, 13}, {9, 12},
            {-40, 17}, {-10, 8}, {-29, 16}, {-5, 12}, {-17, 8}, {-13, 11}, {-42, 29}, {-21, 0},
            {-28, 12}, {-3, 7}, {-25, 6}, {-23, 16}, {-32, 6}, {-90, 22}, {-27, 9}, {-24, 0},
        },
        {  // rook
            {-4, 0}, {0, -4}, {3, -7}, {12, -10}, {17, -19}, {17, -18}, {-17, 7}, {-16, -10},
            {-17, -2}, {-6, 0}, {5, -2}, {-5, 1}, {17, -8}, {5, -6}, {-9, -2}, {-28, -3},
            {-23, 18}, {-19, 14}, {-7, 14}, {-6, 14}, {1, 9}, {-11, 16}, {-21, 17}, {-15, 0},
            {-24, 23}, {-1, 17}, {-12, 33}, {-14, 18}, {9, 15}, {-4, 25}, {-9, 14}, {-14, 10},
            {-16, 31}, {3, 24}, {14, 24}, {15, 17}, {13, 17}, {7, 23}, {4, 20}, {-7, 21},
            {7, 22}, {30, 12}, {43, 8}, {39, 11}, {64, 8}, {69, -1}, {32, 9}, {8, 18},
            {26, 28}, {32, 23}, {63, 15}, {70, 14}, {88, 11}, {61, 19}, {39, 23}, {39, 24},
            {22, 18}, {22, 15}, {57, 8}, {39, 10}, {43, 2}, {43, 2}, {71, -7}, {57, -2},
        },
        {  // queen
            {9, -40}, {21, -53}, {25, -63}, {22, -55}, {23, -61}, {16, -57}, {19, -68}, {13, -43},
            {8, -17}, {16, -33}, {21, -44}, {20, -34}, {24, -28}, {29, -74}, {25, -71}, {3, -30},
            {-6, 3}, {12, -25}, {6, 4}, {18, -17}, {14, -1}, {15, 9}, {13, -7}, {15, -7},
            {8, -15}, {10, 19}, {17, 24}, {6, 32}, {14, 34}, {10, 37}, {15, 32}, {12, 34},
            {16, -10}, {-11, 42}, {-3, 55}, {12, 44}, {17, 66}, {25, 40}, {20, 50}, {14, 46},
            {1, -1}, {-3, 47}, {9, 55}, {35, 38}, {45, 47}, {45, 44}, {25, 77}, {34, 23},
            {-22, 69}, {1, 31}, {1, 58}, {29, 26}, {16, 54}, {12, 66}, {53, -5}, {34, 18},
            {39, -23}, {15, 10}, {17, 36}, {32, 42}, {44, 23}, {7, 67}, {32, 17}, {60, -4},
        },
        {  // king
            {1, -32}, {36, -29}, {27, -29}, {-14, -26}, {11, -32}, {-5, -23}, {23, -22}, {12, -38},
            {6, -19}, {5, -4}, {12, -14}, {-10, -7}, {-17, -7}, {-7, -4}, {6, -4}, {7, -28},
            {-95, -9}, {-45, -9}, {-58, -3}, {-72, 2}, {-71, 3}, {-57, 1}, {-41, -5}, {-75, -11},
            {-168, 20}, {-32, -2}, {-70, 6}, {-110, 16}, {-124, 20}, {-61, 11}, {-57, 4}, {-45, -17},
            {-106, 11}, {-71, 17}, {-109, 20}, {-64, 7}, {-71, 12}, {-77, 19}, {-37, 21}, {-131, 6},
            {4, 13}, {-97, 35}, {-44, 19}, {-81, 3}, {-109, 26}, {-96, 31}, {-99, 48}, {-82, -1},
            {45, -6}, {48, 20}, {1, -3}, {-38, 11}, {-49, 1}, {33, 29}, {88, 23}, {-67, -30},
            {36, -70}, {54, -6}, {44, -39}, {51, -60}, {25, -15}, {87, -40}, {147, -43}, {-49, -149},
        },
    },
    // mobility
    {{0, 0}, {0, 0}, {7, 2}, {6, 4}, {4, 4}, {3, 0}, {0, 0}},
    // rook_open_file
    {37, -3},
    // rook_half_open_file
    {16, 17},
    // bishop_pair
    {33, 46},
    // doubled_pawn
    {-9, -11},
    // isolated_pawn
    {-8, -18},
    // passed_pawn
    {{0, 0}, {-2, 24}, {-3, 24}, {17, 21}, {64, 23}, {120, 34}, {226, 60}, {0, 0}},
    // passed_blocked
    {{0, 0}, {0, 0}, {0, 0}, {-1, -18}, {0, -25}, {-17, -34}, {-105, -58}, {0, 0}},
    // passed_enemy_king
    {-2, 13},
    // passed_own_king
    {-4, -3},
    // shield_missing
    {-23, 0},
    // shield_pawn
    {{2, -9}, {-2, -6}, {-10, -9}},
    // pawn_threat
    {49, 36},
    // minor_threat
    {44, 14},
    // rook_threat
    {40, 42},
    // hanging
    {14, 23},
    // safe_check
    {{0, 0}, {0, 0}, {57, -7}, {20, 14}, {58, 0}, {34, 4}, {0, 0}},
    // connected_pawn
    {{0, 0}, {5, 0}, {5, 5}, {10, 10}, {15, 20}, {25, 40}, {40, 60}, {0, 0}},
    // backward_pawn
    {-8, -8},
    // outpost
    {{20, 10}, {10, 5}},
    // space
    {2, 0},
    // pawn_storm
    {{-20, 0}, {-10, 0}, {-5, 0}},
    // passed_free
    {{0, 0}, {0, 0}, {0, 0}, {0, 5}, {0, 10}, {5, 20}, {10, 40}, {0, 0}},
};
// clang-format on

// A piece's share of the middle game: 24 with all of them on the board.
constexpr int strong_phase_weight[7] = {0, 0, 1, 1, 2, 4, 0};
// The reachable squares at which mobility scores nothing, by piece type.
constexpr int strong_mobility_base[7] = {0, 0, 4, 6, 7, 14, 0};
// The weight of an attack on a square next to the enemy king, by piece
// type; the king's danger is the square of their sum over a divisor, up to a cap.
constexpr int strong_king_attack_weight[7] = {0, 0, 2, 2, 3, 5, 0};
constexpr int STRONG_KING_DANGER_DIVISOR = 4;
constexpr int STRONG_KING_DANGER_CAP = 500;
// The divisor of the score where the stronger side has no pawns and at most
// a minor piece more.
constexpr int STRONG_DRAWISH_DIVISOR = 8;
// The divisor where each side has a bishop, on squares of opposite colours,
// and nothing else but pawns.
constexpr int STRONG_OPPOSITE_BISHOPS_DIVISOR = 2;
// What the side to move gains by its turn.
constexpr int STRONG_TEMPO = 10;
