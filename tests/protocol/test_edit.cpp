#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "position/attacks.h"
#include "position/game.h"
#include "position/rays.h"
#include "session/engine.h"
#include "tests/support/position_setup.h"
#include "tests/support/shell_fixture.h"
#include "xboard/edit.h"
#include "xboard/xboard.h"

namespace {
class Edit : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_game();
        protocol_mode();
    }
    // Runs EDIT on the given sub-command lines; returns what it printed.
    static std::string edit(const std::string &lines) {
        feed_stdin(lines);
        return run_lines({"edit"});
    }
};

int piece_count() {
    int n = 0;
    for (const auto &sq : board) n += (sq[WHITE] != EMPTY) + (sq[BLACK] != EMPTY);
    return n;
}
}  // namespace

TEST_F(Edit, CastlingRightsFollowThePlacement) {
    struct rights_case {
        const char *lines;
        int flags;  // without FLAG_WHITE
    } cases[] = {
        {"#\nKe1\nRa1\nRh1\nc\nKe8\nRa8\nRh8\n.\n", FLAG_WK | FLAG_WQ | FLAG_BK | FLAG_BQ},
        {"#\nKf1\nRa1\nRh1\nc\nKe8\nRa8\nRh8\n.\n", FLAG_BK | FLAG_BQ},
        {"#\nKe1\nQd1\nc\nKe8\n.\n", 0},
        {"#\nke1\nrh1\nC\nke8\nra8\n.\n", FLAG_WK | FLAG_BQ},
    };
    for (const auto &c : cases) {
        fresh_game();
        protocol_mode();
        ASSERT_TRUE(play({"e2e4", "e7e5", "g1f3"}));  // Black to move at entry 3, with a jump behind
        EXPECT_EQ(edit(c.lines), "");
        EXPECT_EQ(move_num, 3);
        EXPECT_EQ(hist[3].flags, c.flags) << c.lines;
        EXPECT_EQ(hist[3].undo, &do_nothing);
        EXPECT_EQ(hist[3].captured, EMPTY);
        EXPECT_EQ(hist[3].halfmove, 0) << "the knight's move counted one";
        EXPECT_EQ(hist[3].key, hash_position(game));
        for (int j = 0; j < 3; j++) EXPECT_EQ(hist[j].key, 0u);
        EXPECT_EQ(king_pos[BLACK], 60);
        EXPECT_TRUE(sound_position()) << c.lines;
    }
}

TEST_F(Edit, CheckFlagForTheSideToMove) {
    EXPECT_EQ(edit("#\nKe1\nc\nKe8\nRe5\n.\n"), "");
    EXPECT_EQ(hist[0].flags, FLAG_WHITE | FLAG_CHECK);
    EXPECT_EQ(king_pos[WHITE], 4);
    run_lines({"undo"});  // the edited position is the base of the record
    EXPECT_EQ(move_num, 0);
    EXPECT_EQ(board[36][BLACK], ROOK);
}

TEST_F(Edit, ReplacesEmptiesAndIgnoresBadLines) {
    EXPECT_EQ(edit("Xe2\nNd7\nc\nnd2\nPz9\nP4a\nZa1\nX\nQ\n\nxa8\n.\n"), "");
    EXPECT_EQ(board[12][WHITE], EMPTY);   // e2 emptied
    EXPECT_EQ(board[51][WHITE], KNIGHT);  // d7: the Black pawn replaced
    EXPECT_EQ(board[51][BLACK], EMPTY);
    EXPECT_EQ(board[11][BLACK], KNIGHT);  // d2: the White pawn replaced
    EXPECT_EQ(board[11][WHITE], EMPTY);
    EXPECT_EQ(board[56][BLACK], EMPTY);  // a8 emptied
    EXPECT_EQ(piece_count(), 30);
    EXPECT_TRUE(sound_position());
    // a8 lost its rook, so Black may castle only king-side.
    EXPECT_EQ(hist[0].flags, FLAG_WHITE | FLAG_WK | FLAG_WQ | FLAG_BK);
}

// End of input inside edit mode keeps the pieces and derives nothing.
TEST_F(Edit, EndOfInputReturnsWithThePiecesPlaced) {
    EXPECT_EQ(edit("#\nKa4\nc\nKh5"), "");
    EXPECT_EQ(board[24][WHITE], KING);
    EXPECT_EQ(board[39][BLACK], KING);
    EXPECT_EQ(piece_count(), 2);
    EXPECT_EQ(king_pos[WHITE], 4);
    EXPECT_EQ(king_pos[BLACK], 60);
    EXPECT_EQ(hist[0].flags, 31);
    EXPECT_TRUE(sound_position(check_scope::placement));
    EXPECT_TRUE(eng.input_ended);
}

// An edited position that cannot be played is refused, and the game from
// before EDIT comes back whole: pieces, record and side to move.
TEST_F(Edit, RefusedPositionBringsBackTheGameBefore) {
    const char *cases[] = {
        "#\n.\n",                              // no king at all
        "#\nRa1\nRh1\nc\nKe8\nRa8\nRh8\n.\n",  // no White king
        "#\nKe1\nRa1\nRh1\nc\nRa8\nRh8\n.\n",  // no Black king
        "Kd4\n.\n",                            // a second White king
        "c\nKa6\n.\n",
        "Pa8\n.\n",  // a pawn on its last rank
        "c\nPh1\n.\n",
        "Xa1\nPa1\n.\n",  // and on its first
        "c\nQe2\n.\n",    // White in check with Black to move
    };
    for (const char *lines : cases) {
        SCOPED_TRACE(lines);
        fresh_game();
        protocol_mode();
        ASSERT_TRUE(play({"e2e4", "e7e5", "g1f3"}));
        const position_snapshot before = position_snapshot::take();
        hist_entry record[4];
        std::memcpy(record, hist, sizeof record);
        EXPECT_EQ(edit(lines), "tellusererror Illegal position\n");
        EXPECT_TRUE(before.same()) << before.difference();
        EXPECT_EQ(std::memcmp(record, hist, sizeof record), 0);
        EXPECT_TRUE(sound_position(check_scope::legal));
        run_lines({"undo"});
        EXPECT_EQ(move_num, 2);
        EXPECT_EQ(board[sq_of("f3")][WHITE], EMPTY);
        EXPECT_EQ(board[sq_of("g1")][WHITE], KNIGHT);
    }
}
