// The geometry tables and to_piece, against worked examples and brute force.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/support/position_setup.h"

namespace {

// Checks the board geometry and the ray distances built on it, using the shared global game. The
// tables to_edge, dir_offset and inverse_dir are compared with coordinates walked step by step
// from dir. The distances of to_piece are compared with hand-counted positions, then through
// to_piece_errors after long runs of lift_piece and drop_piece. Each fixture test begins with
// new_start, so pieces one test leaves behind do not reach the next.
class Rays : public ::testing::Test {
protected:
    void SetUp() override { new_start(); }
};

TEST_F(Rays, EdgeDistances) {
    // Directions 0 to 7 run east, north-east, north, north-west, south-east, south, south-west,
    // west, so opposite rays add up to 7; 8 to 15 are knight jumps. From a1, direction 8 (two
    // files right, one rank up) fits three times: c2, e3, g4.
    const int a1[16] = {7, 7, 7, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0};
    const int e4[8] = {3, 3, 4, 4, 3, 3, 3, 4};
    for (int d = 0; d < 16; d++) EXPECT_EQ(to_edge[sq_of("a1")][d], a1[d]) << d;
    for (int d = 0; d < 8; d++) EXPECT_EQ(to_edge[sq_of("e4")][d], e4[d]) << d;
    // A knight direction counts repeated jumps: from b1 north-north-east reaches c3, d5, e7.
    EXPECT_EQ(to_edge[sq_of("b1")][9], 3);
    EXPECT_EQ(to_edge[sq_of("h8")][8], 0);
}

TEST_F(Rays, DirectionOffsets) {
    // Squares count from a1 = 0 rank by rank, so a file is worth 1 and a rank 8: direction 13 goes
    // one file left and two ranks down, -1 - 16 = -17.
    EXPECT_EQ(dir_offset[2][1], 8);
    EXPECT_EQ(dir_offset[1][1], 9);
    EXPECT_EQ(dir_offset[8][1], 10);
    EXPECT_EQ(dir_offset[13][1], -17);
    EXPECT_EQ(dir_offset[6][3], -27);
    // Against a walk of the board's coordinates: every step that stays on the
    // board lands where the offsets (and for a ray, its constant step) say,
    // and the step after the last one to_edge counts leaves the board.
    for (int from = 0; from < 64; from++)
        for (int d = 0; d < 16; d++) {
            SCOPED_TRACE(testing::Message() << "square " << from << " direction " << d);
            int k = 1;
            for (;; k++) {
                // File and rank are stepped separately because a square number hides a wrap: h1
                // plus 1 is 8, which is a2.
                const int x = (from & 7) + k * dir[d][0], y = (from >> 3) + k * dir[d][1];
                if (x < 0 || x > 7 || y < 0 || y > 7) break;
                // No line has more than 7 steps, so this also ends the loop if a direction has no
                // movement at all.
                ASSERT_LT(k, 8);
                EXPECT_EQ(from + dir_offset[d][k], 8 * y + x) << k << " steps";
                if (d < 8) {
                    EXPECT_EQ(from + k * ray_step[d], 8 * y + x) << k << " steps";
                }
            }
            EXPECT_EQ(to_edge[from][d], k - 1);
        }
}

TEST_F(Rays, InverseDirections) {
    EXPECT_EQ(inverse_dir[sq_of("a1")][sq_of("h8")], 1);
    EXPECT_EQ(inverse_dir[sq_of("a1")][sq_of("c2")], 8);
    // h2 is 15 and a3 is 16: neighbours by number, but on no common line.
    EXPECT_EQ(inverse_dir[sq_of("h2")][sq_of("a3")], -1);
    EXPECT_EQ(inverse_dir[sq_of("e1")][sq_of("e8")], 2);
    EXPECT_EQ(inverse_dir[sq_of("e8")][sq_of("e1")], 5);
    EXPECT_EQ(inverse_dir[sq_of("h1")][sq_of("a8")], 3);
    // Against a walk of the geometry for every pair of squares.
    for (int from = 0; from < 64; from++)
        for (int to = 0; to < 64; to++) {
            int want = -1;
            for (int d = 0; d < 16 && want < 0; d++) {
                // Rays reach any distance, knight directions a single jump: a1 to c2 gives 8, a1
                // to e3 gives -1.
                const int steps = d < 8 ? 7 : 1;
                for (int k = 1; k <= steps; k++) {
                    const int x = (from & 7) + k * dir[d][0], y = (from >> 3) + k * dir[d][1];
                    if (x < 0 || x > 7 || y < 0 || y > 7) break;
                    if (8 * y + x == to) want = d;
                }
            }
            ASSERT_EQ(inverse_dir[from][to], want) << from << " -> " << to;
        }
}

TEST_F(Rays, ToPieceOnEmptyAndInitialBoard) {
    init_tables(game);
    // The board array still holds the initial pieces here, yet with nothing recorded as occupied
    // each distance is one past the edge.
    for (int sq = 0; sq < 64; sq++)
        for (int d = 0; d < 8; d++)
            for (int c = 0; c < 2; c++) ASSERT_EQ(to_piece(game, sq, d, c), to_edge[sq][d] + 1);
    EXPECT_EQ(to_piece(game, sq_of("e1"), 0, WHITE), 4);
    init_board(game);
    EXPECT_EQ(to_piece(game, sq_of("e1"), 0, WHITE), 1);
    // No black piece stands east of e1, so the result is the three squares to h1 plus one.
    EXPECT_EQ(to_piece(game, sq_of("e1"), 0, BLACK), 4);
    EXPECT_EQ(to_piece(game, sq_of("a1"), 2, BLACK), 6);
    EXPECT_EQ(to_piece(game, sq_of("a1"), 2, WHITE), 1);
    EXPECT_EQ(to_piece_errors(), 0);
}

TEST_F(Rays, InitBoardClearsLeftovers) {
    // Leftovers of the wrong colour on corner squares, and pieces on squares that start empty,
    // show whether both colours of every square are rewritten.
    board[sq_of("a1")][WHITE] = EMPTY;
    board[sq_of("a1")][BLACK] = ROOK;
    board[sq_of("h8")][BLACK] = EMPTY;
    board[sq_of("h8")][WHITE] = QUEEN;
    board[sq_of("e4")][WHITE] = KNIGHT;
    board[sq_of("d5")][BLACK] = PAWN;
    init_tables(game);
    init_board(game);
    for (int sq = 0; sq < 64; sq++) {
        const int rank = sq >> 3, file = sq & 7;
        const int white = rank == 0 ? starting_order[file] : rank == 1 ? PAWN : EMPTY;
        const int black = rank == 7 ? starting_order[file] : rank == 6 ? PAWN : EMPTY;
        EXPECT_EQ(board[sq][WHITE], white) << sq;
        EXPECT_EQ(board[sq][BLACK], black) << sq;
    }
    EXPECT_EQ(king_pos[BLACK], 60);
    EXPECT_EQ(king_pos[WHITE], 4);
}

TEST_F(Rays, PieceWalkVisitsPiecesAndFileASquares) {
    std::vector<int> white, black;
    // A stop does not imply a piece: White's walk goes from 15 to the empty 16, then by file a
    // until it passes 63.
    for (int sq = 0; sq <= 63; sq = walk_next(game, sq, WHITE)) white.push_back(sq);
    for (int sq = 0; sq <= 63; sq = walk_next(game, sq, BLACK)) black.push_back(sq);
    std::vector<int> want_white, want_black = {0, 8, 16, 24, 32, 40};
    for (int sq = 0; sq < 16; sq++) want_white.push_back(sq);
    for (int sq : {16, 24, 32, 40, 48, 56}) want_white.push_back(sq);
    for (int sq = 48; sq < 64; sq++) want_black.push_back(sq);
    EXPECT_EQ(white, want_white);
    EXPECT_EQ(black, want_black);
}

// Random games of piece moves and captures (not chess moves, but the same
// lift/drop pattern) keep to_piece equal to its definition.
TEST_F(Rays, LiftAndDropStayExactOverLongSequences) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 20000; round++) {
        const int from = static_cast<int>(rng() % 64), to = static_cast<int>(rng() % 64);
        const int c = board[from][WHITE] ? WHITE : board[from][BLACK] ? BLACK : -1;
        if (c < 0 || from == to || board[to][c]) continue;
        const int o = 1 - c;
        if (board[to][o]) {  // a capture
            // The captured piece is lifted too, or its colour would still be seen on the square.
            lift_piece(game, to, o);
            board[to][o] = EMPTY;
        }
        lift_piece(game, from, c);
        drop_piece(game, to, c);
        board[to][c] = board[from][c];
        board[from][c] = EMPTY;
        // The full check runs on a sample of the rounds that were not skipped; the one after the
        // loop covers the end state.
        if (round % 97 == 0) {
            ASSERT_EQ(to_piece_errors(), 0) << "after round " << round;
        }
        // Now and then a piece comes back (an undone capture).
        if (rng() % 4 == 0) {
            // Without returning pieces, captures would steadily thin out the board.
            const int s = static_cast<int>(rng() % 64);
            if (!board[s][WHITE] && !board[s][BLACK]) {
                board[s][o] = KNIGHT;
                drop_piece(game, s, o);
            }
        }
    }
    EXPECT_EQ(to_piece_errors(), 0);
}

TEST_F(Rays, LiftThenDropRestoresEveryEntry) {
    new_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    std::uint64_t saved[2];
    std::memcpy(saved, occupied, sizeof saved);
    for (int sq = 0; sq < 64; sq++)
        for (int c = 0; c < 2; c++)
            if (board[sq][c]) {
                // The board array stays untouched, so only the occupancy words can differ, and
                // comparing after each piece names the square at fault.
                lift_piece(game, sq, c);
                drop_piece(game, sq, c);
                ASSERT_EQ(std::memcmp(saved, occupied, sizeof saved), 0) << sq;
            }
}

TEST(Board, EntryZeroIsSafeBeforeNew) {
    EXPECT_EQ(hist[0].flags, 31);
    EXPECT_EQ(list_end, 2);
    EXPECT_EQ(move_list[0].make(game, &move_list[0]), 0);
    // Undoing at entry 0 must leave move_num at 0, since one less would index before hist.
    hist[0].undo(game);
    EXPECT_EQ(move_num, 0);
}

}  // namespace
