// Regressions found by the fuzz and soak runs.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_process.h"
#include "tests/support/position_setup.h"
#include "tests/support/shell_fixture.h"

namespace {

int pieces_on_board() {
    int n = 0;
    for (const auto &sq : board) n += (sq[BLACK] != EMPTY) + (sq[WHITE] != EMPTY);
    return n;
}

class SideChange : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_game();
        protocol_mode();
        run_lines({"force"});
    }
};

}  // namespace

// WHITE and BLACK hand the move to the side that just moved: taking the last
// moves back then moved the other colour's piece, and the jump's en-passant
// right let the jumping side take its own pawn.
TEST_F(SideChange, UndoAfterAChangeKeepsTheBoardSound) {
    ASSERT_TRUE(play({"e2e4", "e7e5", "g1f3"}));
    run_lines({"white", "undo", "remove", "undo"});
    EXPECT_TRUE(sound_position());
    EXPECT_EQ(pieces_on_board(), 32);
    // Black's move taken back with Black shown to move.
    SetUp();
    ASSERT_TRUE(play({"e2e4", "e7e5"}));
    run_lines({"black", "undo"});
    EXPECT_TRUE(sound_position());
    EXPECT_EQ(pieces_on_board(), 32);
}

TEST_F(SideChange, NoEnPassantForTheSideThatJumped) {
    ASSERT_TRUE(play({"e2e4", "a7a6", "d2d4"}));
    const std::string out = run_lines({"white", "e4d5"});
    EXPECT_EQ(out, "Illegal move: E4D5\n");
    EXPECT_TRUE(sound_position());
    EXPECT_EQ(board[27][WHITE], PAWN);  // d4
    EXPECT_EQ(board[28][WHITE], PAWN);  // e4
    EXPECT_EQ(pieces_on_board(), 32);
    // The side that did not jump keeps the right.
    fresh_game();
    protocol_mode();
    ASSERT_TRUE(play({"e2e4", "a7a6", "e4e5", "d7d5"}));
    run_lines({"force", "white"});
    EXPECT_EQ(run_lines({"e5d6"}), "");
    EXPECT_EQ(board[35][BLACK], EMPTY);  // the d5 pawn was taken
    EXPECT_TRUE(sound_position());
}

// A NUL byte inside a line hid its line feed, and the next line was dropped
// as if it were the rest of an overlong line.
TEST(InputLines, NulByteKeepsTheNextLine) {
    int status = -1;
    const std::string out = run_engine(std::string("xboard\nping 1\nab\0c\nping 2\npause\nx\0y\nresume\nping 3\n", 50),
                                       {}, nullptr, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count_of(out, "pong 1\n"), 1);
    EXPECT_EQ(count_of(out, "pong 2\n"), 1);
    EXPECT_EQ(count_of(out, "pong 3\n"), 1);
}

// EDIT read while the engine thinks runs after the search stops; when input
// ends inside it, the engine went on to search the half-edited board (its
// castling rights still those of the old position) and announced castling
// with a rook that was no longer there.
TEST(InputLines, EndOfInputInsideEditWhileThinkingEnds) {
    int status = -1;
    const std::string out = run_engine("xboard\nnew\ne2e4\nedit\n#\nKe1\nRh1\nc\nKe8\n", {}, nullptr, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count_of(out, "move "), 0) << out;
}
