// Pseudo-legal generation: the order and make functions of the entries.
#include <gtest/gtest.h>

#include "position/game.h"
#include "position/makemove.h"
#include "tests/support/position_setup.h"

namespace {

struct expected_move {
    const char *from;
    const char *to;
    make_fn make;
};

// The generated moves of the piece on `from`, in generation order.
std::vector<move_entry> moves_from(const char *from) {
    std::vector<move_entry> out;
    for (const move_entry &m : generated())
        if (m.from == sq_of(from)) out.push_back(m);
    return out;
}

void expect_moves(const std::vector<move_entry> &got, const std::vector<expected_move> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(got[i].from, sq_of(want[i].from)) << i;
        EXPECT_EQ(got[i].to, sq_of(want[i].to)) << i;
        EXPECT_EQ(got[i].make, want[i].make) << i;
    }
}

TEST(Movegen, InitialPositionInOrder) {
    new_start();
    std::vector<expected_move> want = {
        {"b1", "c3", normal_move}, {"b1", "a3", normal_move}, {"g1", "h3", normal_move}, {"g1", "f3", normal_move}};
    const char *files = "abcdefgh";
    static char squares[8][3][3];
    for (int f = 0; f < 8; f++) {
        const char from[3] = {files[f], '2', 0}, one[3] = {files[f], '3', 0}, two[3] = {files[f], '4', 0};
        std::copy(from, from + 3, squares[f][0]);
        std::copy(one, one + 3, squares[f][1]);
        std::copy(two, two + 3, squares[f][2]);
        want.push_back({squares[f][0], squares[f][1], normal_move});
        want.push_back({squares[f][0], squares[f][2], pawn_jump});
    }
    expect_moves(generated(), want);
    EXPECT_EQ(list_end, 2);
}

TEST(Movegen, RookRaysStopAtPieces) {
    new_fen("7k/8/7K/8/N7/8/8/R1b5 w - - 0 1");
    expect_moves(moves_from("a1"),
                 {{"a1", "a2", rook_move}, {"a1", "a3", rook_move}, {"a1", "b1", rook_move}, {"a1", "c1", rook_move}});
}

TEST(Movegen, QueenAndBishopDirectionOrder) {
    new_fen("7k/8/8/8/8/8/PP6/QB5K w - - 0 1");
    expect_moves(moves_from("a1"), {});  // boxed in by its own pieces
    expect_moves(moves_from("b1"), {{"b1", "c2", normal_move},
                                    {"b1", "d3", normal_move},
                                    {"b1", "e4", normal_move},
                                    {"b1", "f5", normal_move},
                                    {"b1", "g6", normal_move},
                                    {"b1", "h7", normal_move}});
    new_fen("7k/8/8/8/8/8/8/1B5K w - - 0 1");
    // north-east first, then south-west, south-east, north-west
    expect_moves(moves_from("b1"), {{"b1", "c2", normal_move},
                                    {"b1", "d3", normal_move},
                                    {"b1", "e4", normal_move},
                                    {"b1", "f5", normal_move},
                                    {"b1", "g6", normal_move},
                                    {"b1", "h7", normal_move},
                                    {"b1", "a2", normal_move}});
}

TEST(Movegen, PromotionsComeAsFourEntries) {
    new_fen("5r1k/4P3/8/8/8/8/8/K7 w - - 0 1");
    expect_moves(moves_from("e7"), {{"e7", "e8", pawn_to_queen},
                                    {"e7", "e8", pawn_to_rook},
                                    {"e7", "e8", pawn_to_bishop},
                                    {"e7", "e8", pawn_to_knight},
                                    {"e7", "f8", pawn_to_queen},
                                    {"e7", "f8", pawn_to_rook},
                                    {"e7", "f8", pawn_to_bishop},
                                    {"e7", "f8", pawn_to_knight}});
    new_fen("k7/8/8/8/8/8/3p4/2N4K b - - 0 1");
    expect_moves(moves_from("d2"), {{"d2", "d1", pawn_to_queen},
                                    {"d2", "d1", pawn_to_rook},
                                    {"d2", "d1", pawn_to_bishop},
                                    {"d2", "d1", pawn_to_knight},
                                    {"d2", "c1", pawn_to_queen},
                                    {"d2", "c1", pawn_to_rook},
                                    {"d2", "c1", pawn_to_bishop},
                                    {"d2", "c1", pawn_to_knight}});
}

TEST(Movegen, EnPassantOnlyBesideTheJumpedPawn) {
    new_fen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    ASSERT_EQ(do_move(game, "d7d5"), 1);
    EXPECT_EQ(hist[move_num].jump_to, sq_of("d5"));
    expect_moves(moves_from("e5"), {{"e5", "e6", normal_move}, {"e5", "d6", wh_en_passant}});
    // a5 and h4 differ by one square number but lie on different ranks.
    new_fen("4k3/p7/8/8/7P/8/8/4K3 b - - 0 1");
    ASSERT_EQ(do_move(game, "a7a5"), 1);
    expect_moves(moves_from("h4"), {{"h4", "h5", normal_move}});
    // Black: forward, jump, capture towards h, capture towards a, en passant.
    new_fen("4k3/1p6/8/8/2p5/1N1N4/8/4K3 b - - 0 1");
    expect_moves(moves_from("c4"), {{"c4", "c3", normal_move}, {"c4", "d3", normal_move}, {"c4", "b3", normal_move}});
    expect_moves(moves_from("b7"), {{"b7", "b6", normal_move}, {"b7", "b5", pawn_jump}});
    new_fen("4k3/8/8/8/2pP4/1N6/8/4K3 b - d3 0 1");
    expect_moves(moves_from("c4"), {{"c4", "c3", normal_move}, {"c4", "b3", normal_move}, {"c4", "d3", bl_en_passant}});
}

// The protocol's WHITE and BLACK may hand the move back to the side that has
// just jumped: its own pawn on the jump square is nothing to take.
TEST(Movegen, NoEnPassantOfOwnPawnAfterSideFlip) {
    new_fen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    expect_moves(moves_from("d4"), {{"d4", "d3", normal_move}, {"d4", "e3", bl_en_passant}});
    new_fen("4k3/8/8/8/3P4/8/4P3/4K3 w - - 0 1");
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    hist[move_num].flags ^= FLAG_WHITE;  // White to move again, FLAG_JUMP still set
    expect_moves(moves_from("d4"), {{"d4", "d5", normal_move}});
    expect_moves(moves_from("e4"), {{"e4", "e5", normal_move}});
}

TEST(Movegen, CastlingNeedsRightsEmptySquaresAndNoCheck) {
    new_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    move_entry m;
    EXPECT_TRUE(find_move(4, 6, wk_castle, m));
    EXPECT_TRUE(find_move(4, 2, wq_castle, m));
    new_fen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_TRUE(find_move(60, 62, bk_castle, m));
    EXPECT_TRUE(find_move(60, 58, bq_castle, m));
    // Generated even though f1 is attacked (the make function refuses it).
    new_fen("r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1");
    EXPECT_TRUE(find_move(4, 6, wk_castle, m));
    EXPECT_EQ(m.make(game, &m), 0);
    // Not in check, not through pieces of either colour, not without the right.
    new_fen("r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1");
    EXPECT_FALSE(find_move(4, 6, wk_castle, m));
    new_fen("r3k2r/8/8/8/8/8/8/R3Kn1R w KQkq - 0 1");
    EXPECT_FALSE(find_move(4, 6, wk_castle, m));
    new_fen("r3k2r/8/8/8/8/8/8/Rn2K2R w KQkq - 0 1");
    EXPECT_FALSE(find_move(4, 2, wq_castle, m));
    EXPECT_TRUE(find_move(4, 6, wk_castle, m));
    new_fen("r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1");
    EXPECT_FALSE(find_move(4, 6, wk_castle, m));
    EXPECT_FALSE(find_move(4, 2, wq_castle, m));
    new_fen("r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1");
    EXPECT_FALSE(find_move(4, 6, wk_castle, m));
}

// No set-up path takes a pawn on its last rank; placed there all the same, it moves nowhere.
TEST(Movegen, PawnOnLastRankGeneratesNothing) {
    new_board("P3k2P/8/8/8/8/8/8/p3K2p w - - 0 1");
    expect_moves(moves_from("a8"), {});
    expect_moves(moves_from("h8"), {});
    new_board("P3k2P/8/8/8/8/8/8/p3K2p b - - 0 1");
    expect_moves(moves_from("a1"), {});
    expect_moves(moves_from("h1"), {});
    // Pawns on their own first rank step forward without a jump.
    new_board("4k3/8/8/8/8/8/8/P3K2p w - - 0 1");
    expect_moves(moves_from("a1"), {{"a1", "a2", normal_move}});
}

}  // namespace
