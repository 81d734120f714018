/*
 * Feeds typed lines to the console and checks what comes of them: the text printed, the moves
 * entered in the game record, the pieces on the board and the switches in eng. Each test begins on
 * a fresh game, and the lines given to run_lines act in order on that shared state, so a later
 * line sees what an earlier one did. One test calls find_command directly, to look at the word it
 * cuts out and the entry it finds.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "session/engine.h"
#include "tests/support/expected_output.h"
#include "tests/support/position_setup.h"
#include "tests/support/shell_fixture.h"

namespace {
class Console : public ::testing::Test {
protected:
    void SetUp() override { fresh_game(); }
};
}  // namespace

// The table, the upper-casing, the first-word rule and the level rule.
TEST_F(Console, DispatchesByFirstWordAndLevel) {
    // Each row gives a line, the level it is read at, the expected result and the expected output.
    // HELLO is an error at level 0, but at level 1 it prints nothing and gives -1.
    expect_lines({
        {"help", 0, 0, help_text},
        {"hElP me please", 0, 0, help_text},
        {"  HELP\r\n", 1, 0, help_text},
        {"hello", 0, 0, "Error (unknown command): HELLO\n"},
        {"e2e5", 0, 0, "Illegal move: E2E5\n"},
        {"move", 0, -1, ""},
        {"move", 1, -2, ""},
        {"new", 1, -1, ""},
        {"undo", 1, -1, ""},
        {"e2e4", 1, -1, ""},
        {"hello", 1, -1, ""},
        {"", 0, 0, ""},
        {"   \t \n", 1, 0, ""},
        {"off", 1, 0, ""},
    });
    // The only legal move among the rows, e2e4, is read at level 1, where it must not be played.
    EXPECT_EQ(move_num, 0);
}

TEST_F(Console, FindCommandCutsTheWordAtItsBufferAndClearsTheInterrupt) {
    std::string line(1500, 'q');
    char word[WORD_SIZE];
    // Both values start nonzero so that the checks for 0 prove find_command wrote them.
    int refused = 7;
    interrupted = 1;
    const command_entry *e = find_command(console_commands, line.c_str(), 0, word, &refused);
    EXPECT_EQ(interrupted, 0);
    EXPECT_EQ(std::string(word), std::string(1000, 'Q'));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, nullptr);  // the end marker
    EXPECT_EQ(refused, 0);

    e = find_command(console_commands, "quit now", 1, word, &refused);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "QUIT");
    EXPECT_EQ(refused, 0);
    // A blank line gives a null pointer, while an unknown word gives a real entry whose name is
    // null; callers have to tell the two apart.
    EXPECT_EQ(find_command(console_commands, " \n", 0, word, &refused), nullptr);
}

TEST_F(Console, MovesArePlayedSilentlyForTheSideToMove) {
    EXPECT_EQ(run_lines({"e2e4", "E7E5", "nf3"}), "");
    EXPECT_EQ(move_num, 3);
    // Squares count from a1 = 0 along each rank, so f3 is 2 * 8 + 5 = 21.
    EXPECT_EQ(board[21][WHITE], KNIGHT);
}

// What the console takes beyond the protocol's moves: the b-pawn's capture in
// lower case, promotions with '=', castling with zeros. The reply to a refused
// word is as ever.
TEST_F(Console, TypedMoveForms) {
    struct typed_case {
        const char *fen;
        const char *line;
        const char *output;
        const char *from;  // nullptr: nothing played
        const char *to;
        int piece_after;
    };
    const char *bpawn = "4k3/8/8/2p5/1P6/8/8/4K3 w - - 0 1";
    // The bishop on f2 reaches c5 through e3 and d4, and then even a lower-case bxc5 is the
    // bishop's capture, not the pawn's.
    const char *bishop_too = "4k3/8/8/2p5/1P6/8/5B2/4K3 w - - 0 1";
    const char *promo = "r2r3k/1P2P3/8/8/8/8/8/4K3 w - - 0 1";
    const char *castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const typed_case cases[] = {
        {bpawn, "bxc5", "", "b4", "c5", PAWN},
        {bpawn, "Bxc5", "Illegal move: BXC5\n", nullptr, nullptr, 0},
        {bishop_too, "bxc5", "", "f2", "c5", BISHOP},
        {promo, "e8=Q", "", "e7", "e8", QUEEN},
        {promo, "e8=n", "", "e7", "e8", KNIGHT},
        {promo, "exd8=R+", "", "e7", "d8", ROOK},
        {promo, "bxa8=N", "", "b7", "a8", KNIGHT},
        {promo, "b8=Q", "", "b7", "b8", QUEEN},
        {promo, "e8=K", "Error (unknown command): E8=K\n", nullptr, nullptr, 0},
        {promo, "e8=", "Error (unknown command): E8=\n", nullptr, nullptr, 0},
        {promo, "a7=Q", "Illegal move: A7=Q\n", nullptr, nullptr, 0},
        {castle, "0-0", "", "e1", "g1", KING},
        {castle, "0-0-0", "", "e1", "c1", KING},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "0-0", "Illegal move: 0-0\n", nullptr, nullptr, 0},
        {castle, "00", "Error (unknown command): 00\n", nullptr, nullptr, 0},
    };
    for (const typed_case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " [" + c.line + "]");
        ASSERT_EQ(setup_fen(game, c.fen), 1);
        EXPECT_EQ(run_lines({c.line}), c.output);
        EXPECT_EQ(move_num, c.from ? 1 : 0);
        // Without a move there is no target square to look up, and hist[1] would not belong to
        // this case.
        if (!c.from || move_num != 1) continue;
        EXPECT_EQ(hist[1].from, sq_of(c.from));
        EXPECT_EQ(hist[1].to, sq_of(c.to));
        EXPECT_EQ(board[sq_of(c.to)][WHITE], c.piece_after);
    }
}

TEST_F(Console, GoOffAndChatterSwitches) {
    run_lines({"go"});
    EXPECT_EQ(eng.comp_moves[WHITE], 1);
    EXPECT_EQ(eng.comp_moves[BLACK], 0);
    run_lines({"off"});
    EXPECT_EQ(eng.comp_moves[WHITE], 0);
    EXPECT_EQ(eng.comp_moves[BLACK], 0);
    // CHATTER is a toggle that moves both flags together, so this test relies on a fresh game
    // starting with them on.
    run_lines({"chatter"});
    EXPECT_EQ(eng.chatter, 0);
    EXPECT_EQ(eng.post_thinking, 0);
    run_lines({"CHATTER"});
    EXPECT_EQ(eng.chatter, 1);
    EXPECT_EQ(eng.post_thinking, 1);
}

TEST_F(Console, UndoTakesBackToTheUsersTurn) {
    run_lines({"undo"});  // at the start: nothing to take back
    EXPECT_EQ(move_num, 0);

    // The user's move and the computer's reply go together.
    ASSERT_TRUE(play({"e2e4", "e7e5"}));
    run_lines({"undo"});
    EXPECT_EQ(move_num, 0);
    EXPECT_EQ(board[12][WHITE], PAWN);

    // With the computer off, one move at a time.
    ASSERT_TRUE(play({"e2e4", "e7e5"}));
    // OFF has to come first: with the computer still playing, UNDO would take back both moves, as
    // it did above.
    run_lines({"off", "undo"});
    EXPECT_EQ(move_num, 1);
    EXPECT_EQ(board[52][BLACK], PAWN);
}

TEST_F(Console, XboardHandsEveryLaterLineToTheProtocol) {
    EXPECT_EQ(run_lines({"xboard"}), "feature done=0\n");
    EXPECT_EQ(eng.xboard_mode, 1);
    EXPECT_EQ(eng.chatter, 0);
    // HELP is in the console's table, so this error shows that the line no longer goes there.
    EXPECT_EQ(run_lines({"help"}), "Error (unknown command): HELP\n");
    EXPECT_EQ(run_lines({"ping 3"}), "pong 3\n");
}
