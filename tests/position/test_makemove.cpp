// Making and taking back each kind of move: rights, check flags, refusals.
#include <gtest/gtest.h>

#include "position/game.h"
#include "position/makemove.h"
#include "position/unmake.h"
#include "tests/support/position_setup.h"

namespace {

struct rights_case {
    const char *fen;
    const char *move;
    int rights_after;  // the castling bits of the new entry
};

TEST(MakeMove, CastlingRightsFollowKingsAndRooks) {
    const rights_case cases[] = {
        {"r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2h3", 0x1E},  // nothing touched
        {"r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2a8", 0x0E},  // bishop takes the a8 rook
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1g1", 0x1C},    // rook leaves h1
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 0x0A},    // rook takes rook: both a-file rights
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", 0x14},    // and the same for Black on the h-file
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 0x18},    // king step
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0x18},    // castling
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", 0x06},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1d1", 0x00},    // rights already gone
        {"r3k2r/8/8/8/8/8/8/Q3K2R w Kkq - 0 1", "a1a2", 0x1A},  // a queen leaving a1 clears nothing
        {"r3k2r/8/6N1/8/8/8/8/4K3 w kq - 0 1", "g6h8", 0x10},   // knight takes the h8 rook
        {"r3k2r/6K1/8/8/8/8/8/8 w kq - 0 1", "g7h8", 0x10},     // king takes the h8 rook
    };
    for (const rights_case &c : cases) {
        new_fen(c.fen);
        ASSERT_EQ(do_move(game, c.move), 1) << c.fen << " " << c.move;
        EXPECT_EQ(hist[move_num].flags & 0x1E, c.rights_after) << c.fen << " " << c.move;
    }
}

TEST(MakeMove, RookReturningHomeDoesNotRegainItsRight) {
    new_fen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    for (const char *m : {"a1a2", "e8d8", "a2a1"}) ASSERT_EQ(do_move(game, m), 1) << m;
    EXPECT_EQ(hist[move_num].flags & FLAG_WQ, 0);
}

struct legality_case {
    const char *fen;
    const char *move;
    int legal;
    int check_after;  // FLAG_CHECK of the new entry when legal
};

TEST(MakeMove, LegalityAndCheckFlag) {
    const legality_case cases[] = {
        {"4r2k/8/8/8/8/8/4K3/8 w - - 0 1", "e2e1", 0, 0},  // the king does not shield e1
        {"4r2k/8/8/8/8/8/4K3/8 w - - 0 1", "e2d2", 1, 0},
        {"7k/8/8/8/8/8/4K3/5q2 w - - 0 1", "e2f1", 1, 0},              // takes the checking queen
        {"7k/8/8/8/8/8/4K3/5q1r w - - 0 1", "e2f1", 0, 0},             // a defended queen
        {"8/8/8/8/8/8/4K3/2k5 w - - 0 1", "e2d2", 0, 0},               // next to the other king
        {"4k3/8/8/8/8/8/3R4/4K3 w - - 0 1", "d2e2", 1, FLAG_CHECK},    // rook checks
        {"4k3/8/8/8/8/8/4B3/4R1K1 w - - 0 1", "e2b5", 1, FLAG_CHECK},  // bishop checks, rook uncovered
        {"4k3/8/8/8/8/8/4N3/4R1K1 w - - 0 1", "e2f4", 1, FLAG_CHECK},  // discovered by a knight
        {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", "e2d3", 1, FLAG_CHECK},    // discovered by the king
        {"8/8/8/4k3/8/8/3P4/7K w - - 0 1", "d2d4", 1, FLAG_CHECK},     // a jump that checks
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1, FLAG_CHECK},     // the rook lands with check
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1, FLAG_CHECK},
        {"2k5/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1, 0},
        {"k4r2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, 0},  // f1 attacked
        {"k5r1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, 0},  // g1 attacked
        {"1r5k/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1, 0},  // b1 attacked does not matter
        {"3r3k/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 0, 0},
        {"r3k3/8/8/8/8/8/8/2R1K3 b q - 0 1", "e8c8", 0, 0},
        {"r3k3/8/8/8/8/8/8/1R2K3 b q - 0 1", "e8c8", 1, 0},
        {"4k3/8/8/8/8/8/8/R3K2r w Q - 0 1", "e1c1", 0, 0},  // in check: not even generated
    };
    for (const legality_case &c : cases) {
        new_fen(c.fen);
        const position_snapshot before = position_snapshot::take();
        EXPECT_EQ(do_move(game, c.move), c.legal) << c.fen << " " << c.move;
        if (c.legal) {
            EXPECT_EQ(hist[move_num].flags & FLAG_CHECK, c.check_after) << c.fen << " " << c.move;
            undo_move(game);
        }
        EXPECT_TRUE(before.same()) << c.fen << " " << c.move;
    }
}

TEST(MakeMove, JumpFlagLastsOneEntry) {
    new_start();
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    EXPECT_TRUE(hist[move_num].flags & FLAG_JUMP);
    EXPECT_EQ(hist[move_num].jump_to, sq_of("e4"));
    EXPECT_EQ(hist[move_num].captured, EMPTY);
    ASSERT_EQ(do_move(game, "g8f6"), 1);
    EXPECT_FALSE(hist[move_num].flags & FLAG_JUMP);
}

TEST(MakeMove, EnPassant) {
    // Both pawns leave the fifth rank and open it onto the king: refused.
    new_fen("4k3/2p5/8/KP5r/8/8/8/8 b - - 0 1");
    ASSERT_EQ(do_move(game, "c7c5"), 1);
    {
        const position_snapshot before = position_snapshot::take();
        EXPECT_EQ(do_move(game, "b5c6"), 0);
        EXPECT_TRUE(before.same());
    }
    // Taking the pawn that has just given check is accepted.
    new_fen("8/2p5/8/1P6/1K6/8/8/7k b - - 0 1");
    ASSERT_EQ(do_move(game, "c7c5"), 1);
    ASSERT_TRUE(hist[move_num].flags & FLAG_CHECK);
    ASSERT_EQ(do_move(game, "b5c6"), 1);
    EXPECT_EQ(hist[move_num].captured, PAWN);
    EXPECT_EQ(board[sq_of("c5")][BLACK], EMPTY);
    // The capturing pawn gives check.
    new_fen("8/3k4/8/1Pp5/8/8/8/K7 w - c6 0 1");
    ASSERT_EQ(do_move(game, "b5c6"), 1);
    EXPECT_TRUE(hist[move_num].flags & FLAG_CHECK);
    // Checks discovered through the taken pawn's square, on a rank and on a diagonal.
    new_fen("k7/8/8/8/rpP4K/8/8/8 b - c3 0 1");
    ASSERT_EQ(do_move(game, "b4c3"), 1);
    EXPECT_TRUE(hist[move_num].flags & FLAG_CHECK);
    new_fen("8/4k3/8/1Pp5/8/B7/8/K7 w - c6 0 1");
    {
        const position_snapshot before = position_snapshot::take();
        ASSERT_EQ(do_move(game, "b5c6"), 1);
        EXPECT_TRUE(hist[move_num].flags & FLAG_CHECK);
        undo_move(game);
        EXPECT_TRUE(before.same());
        EXPECT_EQ(board[sq_of("c5")][BLACK], PAWN);
        EXPECT_EQ(board[sq_of("c6")][WHITE], EMPTY);
    }
}

TEST(MakeMove, Promotions) {
    // The e7 pawn is pinned on the diagonal d8-h4: stepping forward is refused.
    new_fen("3b3k/4P3/8/8/7K/8/8/8 w - - 0 1");
    move_entry m;
    ASSERT_TRUE(find_move(sq_of("e7"), sq_of("e8"), pawn_to_knight, m));
    {
        const position_snapshot before = position_snapshot::take();
        EXPECT_EQ(m.make(game, &m), 0);
        EXPECT_EQ(board[sq_of("e7")][WHITE], PAWN);
        EXPECT_TRUE(before.same());
    }
    // Taking the pinner is fine; undo brings back pawn and bishop.
    ASSERT_TRUE(find_move(sq_of("e7"), sq_of("d8"), pawn_to_knight, m));
    const position_snapshot before = position_snapshot::take();
    ASSERT_EQ(m.make(game, &m), 1);
    EXPECT_EQ(board[sq_of("d8")][WHITE], KNIGHT);
    EXPECT_EQ(board[sq_of("d8")][BLACK], EMPTY);
    EXPECT_EQ(hist[move_num].captured, BISHOP);
    EXPECT_EQ(hist[move_num].undo, undo_promote);
    undo_move(game);
    EXPECT_TRUE(before.same());
    EXPECT_EQ(board[sq_of("e7")][WHITE], PAWN);
    EXPECT_EQ(board[sq_of("d8")][WHITE], EMPTY);
    EXPECT_EQ(board[sq_of("d8")][BLACK], BISHOP);
    // The new piece is the one tested for check.
    const struct {
        make_fn make;
        int check;
    } pieces[] = {{pawn_to_queen, FLAG_CHECK}, {pawn_to_rook, FLAG_CHECK}, {pawn_to_bishop, 0}, {pawn_to_knight, 0}};
    new_fen("7k/4P3/8/8/8/8/8/K7 w - - 0 1");
    for (const auto &p : pieces) {
        ASSERT_TRUE(find_move(sq_of("e7"), sq_of("e8"), p.make, m));
        ASSERT_EQ(m.make(game, &m), 1);
        EXPECT_EQ(hist[move_num].flags & FLAG_CHECK, p.check);
        undo_move(game);
    }
}

TEST(MakeMove, CastlingUndo) {
    new_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const position_snapshot before = position_snapshot::take();
    ASSERT_EQ(do_move(game, "O-O-O"), 1);
    EXPECT_EQ(board[sq_of("c1")][WHITE], KING);
    EXPECT_EQ(board[sq_of("d1")][WHITE], ROOK);
    EXPECT_EQ(king_pos[WHITE], sq_of("c1"));
    EXPECT_EQ(hist[move_num].captured, EMPTY);
    undo_move(game);
    EXPECT_TRUE(before.same());
    EXPECT_EQ(king_pos[WHITE], sq_of("e1"));
    EXPECT_EQ(hist[move_num].flags, 0x1F);
    for (const char *m : {"O-O", "e1g1", "e1f1"}) {
        new_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        ASSERT_EQ(do_move(game, m), 1) << m;
        undo_move(game);
        EXPECT_TRUE(before.same()) << m;
    }
    new_fen("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    const position_snapshot black = position_snapshot::take();
    for (const char *m : {"O-O", "O-O-O"}) {
        ASSERT_EQ(do_move(game, m), 1) << m;
        undo_move(game);
        EXPECT_TRUE(black.same()) << m;
    }
}

// The half-move count of each kind of move: a capture or a pawn move (a
// step, a jump, en passant, a promotion) starts it again, any other move adds
// one; the undo leaves the entry before it as it was.
TEST(MakeMove, HalfMoveCountStartsAgainAfterCapturesAndPawnMoves) {
    const char *const fen = "r3k3/6P1/8/1pP5/8/2n5/1P1r3P/R3K2R w KQq b6 37 40";
    const struct {
        const char *move;
        int halfmove;
    } cases[] = {
        {"h1g1", 38}, {"a1c1", 38}, {"e1f1", 38}, {"O-O", 38},  // rook, king, castling
        {"b2c3", 0},  {"h2h3", 0},  {"h2h4", 0},  {"c5b6", 0},  // pawn capture, step, jump, en passant
        {"g7g8q", 0}, {"g7g8n", 0}, {"a1a8", 0},  {"e1d2", 0},  // promotions, captures by rook and king
    };
    for (const auto &c : cases) {
        new_fen(fen);
        const position_snapshot before = position_snapshot::take();
        ASSERT_EQ(do_move(game, c.move), 1) << c.move;
        EXPECT_EQ(hist[move_num].halfmove, c.halfmove) << c.move;
        undo_move(game);
        EXPECT_TRUE(before.same()) << c.move;
        EXPECT_EQ(hist[move_num].halfmove, 37) << c.move;
    }
    // Quiet moves of both sides count on from the set-up count, and a capture ends the run.
    new_fen(fen);
    const struct {
        const char *move;
        int halfmove;
    } line[] = {{"h1g1", 38}, {"a8b8", 39}, {"g1h1", 40}, {"d2d1", 41}, {"a1d1", 0}, {"b8a8", 1}};
    for (const auto &m : line) {
        ASSERT_EQ(do_move(game, m.move), 1) << m.move;
        EXPECT_EQ(hist[move_num].halfmove, m.halfmove) << m.move;
    }
}

// The protocol's WHITE and BLACK flip the side bit of the current entry; an
// undo afterwards must still take back the move that was made.
TEST(MakeMove, UndoIgnoresAFlippedSideBit) {
    const struct {
        const char *fen;
        const char *move;
    } cases[] = {
        {START_FEN, "e2e4"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5"},  // a capture
        {"4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1", "d5e4"},
        {"3r3k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7d8n"},   // a capturing promotion
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2"},    // a king capture
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},  // en passant
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O"},
    };
    for (const auto &c : cases) {
        new_fen(c.fen);
        const position_snapshot before = position_snapshot::take();
        ASSERT_EQ(do_move(game, c.move), 1) << c.fen << " " << c.move;
        hist[move_num].flags ^= FLAG_WHITE;
        undo_move(game);
        EXPECT_TRUE(before.same()) << c.fen << " " << c.move;
        EXPECT_TRUE(sound_position(check_scope::legal)) << c.fen << " " << c.move;
    }
}

TEST(MakeMove, PlaceholderAndFirstEntryDoNothing) {
    new_start();
    const position_snapshot before = position_snapshot::take();
    EXPECT_EQ(do_not_move(game, &move_list[0]), 0);
    move_entry any{12, 28, do_not_move};
    EXPECT_EQ(any.make(game, &any), 0);
    undo_move(game);  // entry 0: do_nothing
    EXPECT_TRUE(before.same());
}

}  // namespace
