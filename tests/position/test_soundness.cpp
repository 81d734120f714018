// The soundness check: each kind of fault in the incremental state is found
// and named, and odd boards pass where nothing is claimed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "position/game.h"
#include "position/makemove.h"
#include "tests/support/position_setup.h"

namespace {

struct fault_case {
    const char *fen;
    std::function<void()> spoil;  // breaks one thing in the position set up from fen
    const char *named;            // a part of the fault text
    check_scope scope = check_scope::full;
};

TEST(Soundness, FindsAndNamesEachFault) {
    const int e4 = sq_of("e4"), e2 = sq_of("e2");
    const fault_case cases[] = {
        {START_FEN, [=] { drop_piece(game, e4, WHITE); }, "White's occupancy set differs from board on e4"},
        {START_FEN, [=] { lift_piece(game, e2, WHITE); }, "White's occupancy set differs from board on e2"},
        {START_FEN, [=] { board[e4][BLACK] = KNIGHT; }, "Black's occupancy set differs from board on e4"},
        {START_FEN, [=] { board[e2][WHITE] = 7; }, "a piece type outside 0..6 on e2"},
        {START_FEN, [=] { board[e2][BLACK] = PAWN, drop_piece(game, e2, BLACK); }, "two pieces on e2"},
        {START_FEN, [] { king_pos[BLACK] = sq_of("d8"); }, "Black's king_pos"},
        {START_FEN, [] { hist[move_num].key ^= 1; }, "key"},
        {START_FEN, [] { hist[move_num].flags ^= FLAG_WHITE; }, "key"},  // the side is part of the key
        {START_FEN, [] { hist[move_num].captured = 9; }, "captured type"},
        {START_FEN, [] { hist[move_num].flags |= FLAG_CHECK; }, "White is flagged in check but not attacked"},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", [] { hist[move_num].flags &= ~FLAG_CHECK; },
         "White is in check but not flagged", check_scope::legal},
        // The protocol's WHITE: the move goes back to the side that has just given check.
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", [] { hist[move_num].flags ^= FLAG_WHITE | FLAG_CHECK; },
         "White is in check with the other side to move", check_scope::legal},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", [] { board[7][WHITE] = EMPTY, lift_piece(game, 7, WHITE); },
         "a castling right without its rook on h1"},
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", [] { hist[move_num].flags |= FLAG_BK; },
         "a castling right without its rook on h8"},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1",
         [] {
             const int e8 = sq_of("e8"), d8 = sq_of("d8");
             board[e8][BLACK] = EMPTY, lift_piece(game, e8, BLACK);
             board[d8][BLACK] = KING, drop_piece(game, d8, BLACK);
             king_pos[BLACK] = d8;
         },
         "a castling right without its king on e8"},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", [] { hist[move_num].jump_to = sq_of("d4"); },
         "an en-passant jump without its pawn on d4"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", [] { hist[move_num].flags |= FLAG_JUMP, hist[move_num].jump_to = 12; },
         "fourth and fifth ranks"},
    };
    for (const fault_case &c : cases) {
        new_fen(c.fen);
        ASSERT_TRUE(sound_position()) << c.fen;
        c.spoil();
        const char *fault = position_fault(game, c.scope);
        ASSERT_NE(fault, nullptr) << c.fen << ": " << c.named;
        EXPECT_NE(std::string(fault).find(c.named), std::string::npos) << fault;
        EXPECT_FALSE(position_sound(game, check_scope::legal));
    }
}

TEST(Soundness, PlacementScopeLeavesTheDerivedStateAlone) {
    new_fen(START_FEN);
    hist[move_num].key ^= 1;
    king_pos[WHITE] = 0;
    EXPECT_TRUE(sound_position(check_scope::placement));
    EXPECT_FALSE(sound_position());
    drop_piece(game, sq_of("e4"), BLACK);
    EXPECT_FALSE(sound_position(check_scope::placement));
}

// Boards without one king a colour (which no set-up path takes, but the
// protocol's WHITE and BLACK can lead to a king being taken), or after a king
// was taken, claim no king square and no check; the key and the placement
// still count.
TEST(Soundness, OddPositionsPassWhereNothingIsClaimed) {
    for (const char *fen : {
             "8/8/8/8/8/8/8/8 w - - 0 1",
             "8/8/8/3q4/8/8/8/8 w - - 0 1",
             "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w - - 0 1",
             "k6K/8/8/8/8/8/8/K3K2R w K - 0 1",
         }) {
        new_board(fen);
        EXPECT_TRUE(sound_position()) << fen;
        count_leaves(2, [fen] { EXPECT_TRUE(sound_position()) << fen; });
    }
    // White is in check with Black to move: a Black move gives no new check,
    // so none is flagged, which only legal play promises.
    new_board("4k3/8/8/8/8/8/8/R3K2r b Q - 0 1");
    ASSERT_EQ(do_move(game, "e8d7"), 1);
    EXPECT_TRUE(sound_position());
    EXPECT_FALSE(sound_position(check_scope::legal));
    // Black takes the White king; White's king_pos then names an empty square.
    new_board("4k3/8/8/8/8/8/8/R3K2r b Q - 0 1");
    ASSERT_EQ(do_move(game, "h1e1"), 1);
    EXPECT_EQ(board[king_pos[WHITE]][WHITE], EMPTY);
    EXPECT_TRUE(sound_position());
    undo_move(game);
    EXPECT_TRUE(sound_position());
}

// Below a SETBOARD base the record's keys are 0; only the current entry's key counts.
TEST(Soundness, SetUpPositionLaterInTheGame) {
    new_fen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 30");
    ASSERT_GT(move_num, 0);
    EXPECT_EQ(hist[move_num - 1].key, 0u);
    EXPECT_TRUE(sound_position());
    ASSERT_EQ(do_move(game, "e8d7"), 1);
    EXPECT_TRUE(sound_position());
}

}  // namespace
