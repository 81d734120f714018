// Setting up positions from FEN text: the fields, the refusals and their reasons, edge positions.
#include <gtest/gtest.h>

#include <cstring>

#include "position/fen.h"
#include "position/game.h"
#include "position/unmake.h"
#include "tests/support/position_setup.h"
#include "xboard/setboard.h"

namespace {

class Setboard : public ::testing::Test {
protected:
    void SetUp() override { new_start(); }
    // Everything a refused line must leave alone: the position and the start of the record.
    struct state {
        position_snapshot position;
        hist_entry hist[64];
    };
    static state save() {
        state s{position_snapshot::take(), {}};
        std::memcpy(s.hist, ::hist, sizeof s.hist);
        return s;
    }
    static bool same(const state &s) { return s.position.same() && !std::memcmp(s.hist, ::hist, sizeof s.hist); }
};

TEST_F(Setboard, InitialPosition) {
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    ASSERT_EQ(setboard_line("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 1);
    EXPECT_EQ(move_num, 0);
    EXPECT_EQ(hist[0].flags, 31);
    EXPECT_EQ(king_pos[BLACK], 60);
    EXPECT_EQ(king_pos[WHITE], 4);
    const std::uint64_t key = hist[0].key;
    int set_up[64][2];
    std::memcpy(set_up, board, sizeof set_up);
    init_tables(game);
    init_board(game);
    EXPECT_EQ(std::memcmp(set_up, board, sizeof set_up), 0);
    EXPECT_EQ(hash_position(game), key);
}

TEST_F(Setboard, AfterFirstMove) {
    ASSERT_EQ(setboard_line("SETBOARD rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), 1);
    EXPECT_EQ(move_num, 1);
    EXPECT_EQ(side_to_move(game), BLACK);
    EXPECT_TRUE(hist[1].flags & FLAG_JUMP);
    EXPECT_EQ(hist[1].jump_to, 28);
    EXPECT_EQ(hist[1].undo, do_nothing);
    EXPECT_EQ(hist[1].captured, EMPTY);
    EXPECT_TRUE(sound_position());
}

TEST_F(Setboard, CastlingFieldGivesExactlyTheListedRights) {
    hist[0].flags = 0x7F;
    ASSERT_EQ(setboard_line("setboard r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"), 1);
    EXPECT_EQ(hist[0].flags, FLAG_WHITE);
    ASSERT_EQ(setboard_line("setboard r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"), 1);
    EXPECT_EQ(hist[0].flags, FLAG_WHITE | FLAG_WK | FLAG_BQ);
    ASSERT_EQ(setboard_line("setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1"), 1);
    EXPECT_EQ(hist[1].flags, 0x1E);
}

// A right whose king or rook is not at home would let castling lift pieces
// that are not there: such rights are dropped.
TEST_F(Setboard, RightsNeedKingAndRookAtHome) {
    ASSERT_EQ(setboard_line("setboard 4k2r/8/8/8/8/8/8/R4K1R w KQk - 0 1"), 1);
    EXPECT_EQ(hist[0].flags & 0x1E, FLAG_BK);
    ASSERT_EQ(setboard_line("setboard r3k1r1/8/8/8/8/8/8/4K2R w KQkq - 0 1"), 1);
    EXPECT_EQ(hist[0].flags & 0x1E, FLAG_WK | FLAG_BQ);
    ASSERT_EQ(setboard_line("setboard r3k2r/8/8/8/8/8/8/r3K2R w KQkq - 0 1"), 1);  // a black rook on a1
    EXPECT_EQ(hist[0].flags & 0x1E, FLAG_WK | FLAG_BK | FLAG_BQ);
}

// An en-passant target counts only with the pawn that made the jump and the
// two squares it crossed empty, for the side that may take.
TEST_F(Setboard, EnPassantTargetNeedsItsPawn) {
    const struct {
        const char *line;
        int jump;
    } cases[] = {
        {"setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 35},
        {"setboard 4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1", -1},  // d7 occupied: no step from there
        {"setboard 4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", -1},    // wrong side to move
        {"setboard 4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", -1},     // no pawn on d5
        {"setboard 4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", -1},  // d6 occupied
        {"setboard 4k3/8/8/3PP3/8/8/8/4K3 w - d6 0 1", -1},    // a white pawn on d5
        {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 27},
        {"setboard 4k3/8/8/8/3Pp3/8/3B4/4K3 b - d3 0 1", -1},  // d2 occupied
        {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d4 0 1", -1},    // not a target rank
        {"setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - i3 0 1", -1},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(setboard_line(c.line), 1) << c.line;
        const hist_entry &e = hist[move_num];
        EXPECT_EQ(e.flags & FLAG_JUMP ? e.jump_to : -1, c.jump) << c.line;
    }
}

// The half-move count is read from its field and held within its range;
// the moves made from the set-up position count on from it.
TEST_F(Setboard, HalfMoveCount) {
    const struct {
        const char *clocks;
        int halfmove;
    } cases[] = {
        {"0 1", 0},
        {"57 40", 57},
        {"", 0},
        {"12", 12},
        {"+5 9", 5},
        {"-3 10", 0},
        {"x 30", 0},
        {"1000 1", FEN_HALFMOVE_MAX},
        {"99999999999999999999 1", FEN_HALFMOVE_MAX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clocks);
        hist[move_num].halfmove = 77;
        ASSERT_EQ(setboard_line((std::string("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - ") + c.clocks).c_str()), 1);
        EXPECT_EQ(hist[move_num].halfmove, c.halfmove);
        EXPECT_TRUE(sound_position());
    }
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 57 40"), 1);
    ASSERT_EQ(do_move(game, "e1d1"), 1);
    EXPECT_EQ(hist[move_num].halfmove, 58);
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 57 40"), 1);
    ASSERT_EQ(do_move(game, "e2e3"), 1);
    EXPECT_EQ(hist[move_num].halfmove, 0);
}

TEST_F(Setboard, MoveNumberAndKeysBelow) {
    for (auto &e : hist) e.key = 0x1234;
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 30"), 1);
    EXPECT_EQ(move_num, 58);
    for (int i = 0; i < 58; i++) ASSERT_EQ(hist[i].key, 0u) << i;
    EXPECT_EQ(hist[58].key, hash_position(game));
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 30"), 1);
    EXPECT_EQ(move_num, 59);
    // The set-up position is the record's start, also after moves from it.
    EXPECT_EQ(record_base(game), 59);
    ASSERT_EQ(do_move(game, "e8d8"), 1);
    ASSERT_EQ(do_move(game, "e1d1"), 1);
    EXPECT_EQ(record_base(game), 59);
    // The clocks are optional; a half-move clock alone keeps move one.
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 b - -"), 1);
    EXPECT_EQ(move_num, 1);
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 w - - 12"), 1);
    EXPECT_EQ(move_num, 0);
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 w - - x 30"), 1);
    EXPECT_EQ(move_num, 0);
    // Any move number is taken; what is stored stays within the first half
    // of the record, the side to move as given, so the game has room to go on.
    for (const char *number : {"2000", "1985", "2048", "99999999999999999999"}) {
        SCOPED_TRACE(number);
        ASSERT_EQ(setboard_line((std::string("setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 ") + number).c_str()), 1);
        EXPECT_LT(move_num, MAX_GAME_PLY / 2);
        EXPECT_EQ(move_num % 2, 1);
        EXPECT_FALSE(hist[move_num].flags & FLAG_WHITE);
        EXPECT_EQ(do_move(game, "e8d8"), 1);
    }
    // Move numbers before the first stand for the first.
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 0"), 1);
    EXPECT_EQ(move_num, 0);
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 -5"), 1);
    EXPECT_EQ(move_num, 1);
}

TEST_F(Setboard, CheckFlagOfTheSideToMove) {
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4KR2 w - - 0 1"), 1);
    EXPECT_FALSE(hist[0].flags & FLAG_CHECK);
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K2r w - - 0 1"), 1);
    EXPECT_TRUE(hist[0].flags & FLAG_CHECK);
    ASSERT_EQ(setboard_line("setboard 4k2R/8/8/8/8/8/8/4K3 b - - 0 1"), 1);
    EXPECT_TRUE(hist[1].flags & FLAG_CHECK);
}

TEST_F(Setboard, OddCharactersAreSkipped) {
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 1);
    const std::uint64_t plain = hist[0].key;
    ASSERT_EQ(setboard_line("setboard 4k0-3/89/8/8/8/8/8/4K3 w - - 0 1"), 1);
    EXPECT_EQ(hist[0].key, plain);
    EXPECT_EQ(board[60][BLACK], KING);
    // Only 'w' is White; any other letter is Black.
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/8/4K3 x - - 0 1"), 1);
    EXPECT_EQ(side_to_move(game), BLACK);
}

// Text that is no position, and positions that cannot be played, are
// refused with a reason and change nothing.
TEST_F(Setboard, RefusalsSayWhyAndChangeNothing) {
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    const std::string huge(990, '8');  // within the placement field's 1000 characters
    const char *fields = "placement, side, castling and en passant needed";
    const char *shape = "not eight ranks of eight squares";
    const char *not_to_move = " is in check with the other side to move";
    const struct {
        std::string fen;
        const char *reason;
    } cases[] = {
        {"", fields},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", fields},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", fields},
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", shape},   // nine squares
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", shape},     // seven
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/P w KQkq - 0 1", shape},  // nine ranks
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", shape},      // seven
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", shape},   // onto the next rank
        {"rnbqkbnr/pppppppp8/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", shape},
        {"rnbqkbnr/pppppppp/8/45/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", shape},  // 4 + 5 squares
        {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", shape},
        {"9/zz w - - 0 1", shape},
        {huge + "P w - - 0 1", shape},
        {huge + " w - - 0 1", shape},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "White has no king"},
        {"8/8/8/3q4/8/8/8/8 b - - 0 1", "White has no king"},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has no king"},
        {"kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w - - 0 1", "White has more than one king"},
        {"k6K/8/8/8/8/8/8/K3K2R w K - 0 1", "White has more than one king"},
        {"4k2k/8/8/8/8/8/8/4K3 b - - 0 1", "Black has more than one king"},
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn on the first or last rank (h8)"},
        {"p3k3/8/8/8/8/8/8/4K3 b - - 0 1", "a pawn on the first or last rank (a8)"},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "a pawn on the first or last rank (a1)"},
        {"4k3/8/8/8/8/8/8/4K2p b - - 0 1", "a pawn on the first or last rank (h1)"},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "White is in check with the other side to move"},
        {"4k3/8/8/8/8/8/8/R3K2r b Q - 0 1", "White is in check with the other side to move"},
        {"4K3/8/8/8/8/8/8/4k2R w - - 0 1", "Black is in check with the other side to move"},
        {"8/8/8/3kK3/8/8/8/8 b - - 0 1", not_to_move},  // the kings side by side
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fen);
        const state before = save();
        const char *reason = nullptr;
        EXPECT_EQ(setup_fen(game, c.fen.c_str(), &reason), 0);
        ASSERT_NE(reason, nullptr);
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
        EXPECT_TRUE(same(before));
        EXPECT_EQ(setboard_line(("setboard " + c.fen).c_str()), 0);
        EXPECT_TRUE(same(before));
    }
    EXPECT_EQ(setboard_line("setboard"), 0);
    EXPECT_TRUE(sound_position());
}

TEST_F(Setboard, HandlerRepliesOnlyToRefusals) {
    testing::internal::CaptureStdout();
    xb_setboard("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    xb_setboard("setboard 4k3/8/8/8/8/8/8/4K3 w");
    xb_setboard("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 2000");
    xb_setboard("setboard 4k3/8/8/8/8/8/8/4K3/P w - - 0 1");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tellusererror Illegal position\ntellusererror Illegal position\n");
}

TEST_F(Setboard, UndoStopsAtTheSetUpPosition) {
    ASSERT_EQ(setboard_line("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 5"), 1);
    const int base = move_num;
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    undo_move(game);
    undo_move(game);
    undo_move(game);
    EXPECT_EQ(move_num, base);
    EXPECT_EQ(board[sq_of("e2")][WHITE], PAWN);
}

// Positions at the edge of what is taken are set up and safe to play.
TEST_F(Setboard, EdgePositionsAreSafeToPlay) {
    for (const char *line : {
             "setboard 3qk3/8/8/8/8/8/8/3QK3 w - - 0 1",
             "setboard 4K3/8/8/8/8/8/8/4k3 w - - 0 1",          // the kings on each other's side
             "setboard 4k3/8/8/8/8/8/8/R3K2r w Q - 0 1",        // in check, with a right
             "setboard 4k3/8/8/1B6/8/8/8/4RK2 b - - 0 1",       // a double check
             "setboard r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",   // every right
             "setboard 3k4/8/8/8/3pP3/8/8/3K4 b - e3 0 99999",  // a target, the move number held
         }) {
        ASSERT_EQ(setboard_line(line), 1) << line;
        count_leaves(3, [&] { EXPECT_TRUE(sound_position(check_scope::legal)) << line; });
        EXPECT_EQ(hist[move_num].key, brute_key()) << line;
        EXPECT_EQ(list_end, 2) << line;
    }
}

}  // namespace
