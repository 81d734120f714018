/*
 * Checks the engine's side of the xboard protocol: which words are answered, refused or ignored,
 * who plays which side, and how clock, depth and resignation settings change. Each test starts
 * from a fresh game already switched to protocol mode. Lines go in through run_lines, and the
 * results are read from the printed text and from the globals they change, mainly eng, hist and
 * board. Commands that read further lines themselves, EDIT and PAUSE, need their input queued with
 * feed_stdin before they run.
 */
#include <gtest/gtest.h>

#include <string>

#include "search/classic/root.h"
#include "search/timectl.h"
#include "session/engine.h"
#include "tests/support/expected_output.h"
#include "tests/support/position_setup.h"
#include "tests/support/shell_fixture.h"
#include "xboard/xboard.h"

namespace {
class Xboard : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_game();
        protocol_mode();
    }
};
}  // namespace

TEST_F(Xboard, FeatureAnnouncementAndPing) {
    // Puts back the console's interpreter, which SetUp replaced, because the XBOARD command has to
    // be read there to make the switch itself.
    eng.xboard_mode = 0;
    eng.line_interpreter = parse_console_command;
    eng.chatter = 1;
    EXPECT_EQ(run_lines({"xboard", "protover 2"}), std::string("feature done=0\n") + feature_line);
    EXPECT_EQ(eng.chatter, 0);
    // Only version 2 brought the feature line above; another number, no number or a word is passed
    // over in silence.
    EXPECT_EQ(run_lines({"protover 3", "protover", "protover x"}), "");
    // A number too large for an int is held at 2147483647 and still answered, so the front-end is
    // not left waiting for its pong.
    EXPECT_EQ(run_lines({"ping 7", "PING -3", "ping 99999999999999999999"}), "pong 7\npong -3\npong 2147483647\n");
    EXPECT_EQ(run_lines({"ping"}), "Error (missing argument): PING\n");
    EXPECT_EQ(run_lines({"usermove"}), "Error (missing argument): USERMOVE\n");
}

// Commands answered as unknown, ignored ones, and the level rule while thinking.
TEST_F(Xboard, LevelRuleAndUnknownWords) {
    // The columns are line, level, expected result and expected output. ANALYZE and VARIANT are
    // unknown words at level 0, yet at level 1 they give -1 and print nothing. A question mark
    // gives -2 at level 1 and -1 at level 0.
    expect_lines({
        {"st 10", 1, 0, ""},
        {"st 0.5", 0, 0, ""},
        {"st", 0, 0, "Error (missing argument): ST\n"},
        {"result 1-0 {White mates}", 1, -1, ""},
        {"force", 1, -1, ""},
        {"variant normal", 1, -1, ""},
        {"variant normal", 0, 0, "Error (unknown command): VARIANT\n"},
        {"analyze", 1, -1, ""},
        {"analyze", 0, 0, "Error (unknown command): ANALYZE\n"},
        {"help", 0, 0, "Error (unknown command): HELP\n"},
        {"?", 1, -2, ""},
        {"?", 0, -1, ""},
        {"ping 1", 1, -1, ""},
        {"draw", 1, -1, ""},
        {"usermove e2e4", 1, -1, ""},
        {"e2e4", 1, -1, ""},
        {"post", 1, 0, ""},
        {"hint", 1, 0, ""},
        {"bk", 1, 0, ""},
        {"hard", 1, 0, ""},
        {"easy", 1, 0, ""},
        {"name someone", 1, 0, ""},
        {"rating 2000 1500", 1, 0, ""},
        {"ics -", 1, 0, ""},
        {"computer", 1, 0, ""},
        {"accepted usermove", 1, 0, ""},
        {"rejected sigint", 1, 0, ""},
        {"random", 1, 0, ""},
        {"draw", 0, 0, ""},
        {"", 1, 0, ""},
    });
    EXPECT_EQ(move_num, 0);
}

// Moves from the front-end are refused while the engine is to move.
TEST_F(Xboard, MovesOnlyWhenTheEngineIsNotToMove) {
    // White is to move and the engine has White, so a legal move is refused in both its forms.
    eng.comp_moves[WHITE] = 1;
    eng.comp_moves[BLACK] = 0;
    EXPECT_EQ(run_lines({"usermove e2e4", "e2e4"}), "Illegal move: E2E4\nIllegal move: E2E4\n");
    EXPECT_EQ(move_num, 0);

    eng.comp_moves[WHITE] = 0;
    eng.comp_moves[BLACK] = 1;
    EXPECT_EQ(run_lines({"usermove e2e4"}), "");
    EXPECT_EQ(move_num, 1);
    // FORCE takes Black from the engine, which lets e7e5 through. The second g1f3 fails because it
    // is Black's turn, and the error names the move without the word USERMOVE.
    EXPECT_EQ(run_lines({"force", "e7e5", "usermove g1f3", "usermove g1f3", "e2e5"}),
              "Illegal move: G1F3\nIllegal move: E2E5\n");
    EXPECT_EQ(move_num, 3);
    EXPECT_EQ(run_lines({"hello"}), "Error (unknown command): HELLO\n");
}

// A bare word from the front-end is screened as ever: castling with zeros and
// promotions with '=' stay unknown words. What reaches the move reader, bare or
// after usermove, is read as at the console: bxc5 is the b-pawn's when no
// bishop can take, and usermove takes 0-0 and e8=Q.
TEST_F(Xboard, MoveTextFromTheFrontEnd) {
    struct frontend_case {
        const char *fen;
        const char *line;
        const char *output;
        const char *from;  // nullptr: nothing played
        const char *to;
    };
    const char *bpawn = "4k3/8/8/2p5/1P6/8/8/4K3 w - - 0 1";
    const char *promo = "r2r3k/1P2P3/8/8/8/8/8/4K3 w - - 0 1";
    const char *castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // The last row has passed the word screening thanks to USERMOVE, so 0-0+ is an illegal move
    // there and not an unknown command.
    const frontend_case cases[] = {
        {promo, "e8=Q", "Error (unknown command): E8=Q\n", nullptr, nullptr},
        {promo, "bxa8=N", "Error (unknown command): BXA8=N\n", nullptr, nullptr},
        {castle, "0-0", "Error (unknown command): 0-0\n", nullptr, nullptr},
        {castle, "0-0-0", "Error (unknown command): 0-0-0\n", nullptr, nullptr},
        {castle, "O-O", "", "e1", "g1"},
        {bpawn, "bxc5", "", "b4", "c5"},
        {bpawn, "Bxc5", "Illegal move: BXC5\n", nullptr, nullptr},
        {bpawn, "usermove bxc5", "", "b4", "c5"},
        {bpawn, "usermove BXC5", "Illegal move: BXC5\n", nullptr, nullptr},
        {promo, "usermove e8=Q", "", "e7", "e8"},
        {promo, "usermove bxa8=N", "", "b7", "a8"},
        {castle, "usermove 0-0", "", "e1", "g1"},
        {castle, "usermove 0-0-0", "", "e1", "c1"},
        {castle, "usermove 0-0+", "Illegal move: 0-0+\n", nullptr, nullptr},
    };
    for (const frontend_case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " [" + c.line + "]");
        ASSERT_EQ(setup_fen(game, c.fen), 1);
        // With the engine on the side to move, each move would be refused whatever its spelling.
        eng.comp_moves[WHITE] = eng.comp_moves[BLACK] = 0;
        EXPECT_EQ(run_lines({c.line}), c.output);
        EXPECT_EQ(move_num, c.from ? 1 : 0);
        if (!c.from || move_num != 1) continue;
        EXPECT_EQ(hist[1].from, sq_of(c.from));
        EXPECT_EQ(hist[1].to, sq_of(c.to));
    }
}

TEST_F(Xboard, WhoPlaysWhichSide) {
    // The engine_ fields say which colours the computer plays, and clock is the colour whose clock
    // counts as the engine's. GO gives the engine the side to move: after e2e4 that is Black.
    // PLAYOTHER gives it the other side, so after e2e4 it gets White.
    struct side_case {
        const char *setup;  // a move played first, or nullptr
        const char *command;
        int engine_white, engine_black, clock, white_to_move;
    } cases[] = {
        {nullptr, "new_state", 0, 1, BLACK, 1}, {nullptr, "go", 1, 0, WHITE, 1},
        {"e2e4", "go", 0, 1, BLACK, 0},         {nullptr, "playother", 0, 1, BLACK, 1},
        {"e2e4", "playother", 1, 0, WHITE, 0},  {"e2e4", "white", 0, 1, BLACK, 1},
        {nullptr, "black", 1, 0, WHITE, 0},     {nullptr, "force", 0, 0, BLACK, 1},
    };
    for (const auto &c : cases) {
        fresh_game();
        protocol_mode();
        if (c.setup) {
            ASSERT_TRUE(play({c.setup}));
        }
        // The name new_state is no command; it marks the row that checks what SetUp alone leaves
        // behind.
        if (std::string(c.command) != "new_state") run_lines({c.command});
        EXPECT_EQ(eng.comp_moves[WHITE], c.engine_white) << c.command;
        EXPECT_EQ(eng.comp_moves[BLACK], c.engine_black) << c.command;
        EXPECT_EQ(eng.clock.engine_clock, c.clock) << c.command;
        EXPECT_EQ(side_to_move(game), c.white_to_move) << c.command;
        // WHITE and BLACK can change the side to move without adding a move, so the key of the
        // current entry has to be worked out again in place.
        EXPECT_EQ(hist[move_num].key, hash_position(game)) << c.command;
    }
}

// WHITE and BLACK keep the key and the check flag of the position right.
TEST_F(Xboard, SideChangeRecomputesKeyAndCheck) {
    // With the f-pawn gone from f7, the queen on h5 attacks e8 through g6 and f7.
    ASSERT_TRUE(play({"e2e4", "f7f6", "d1h5"}));  // Black in check
    const std::uint64_t checked_key = hist[move_num].key;
    run_lines({"white"});
    EXPECT_EQ(side_to_move(game), WHITE);
    EXPECT_FALSE(hist[move_num].flags & FLAG_CHECK);
    EXPECT_NE(hist[move_num].key, checked_key);
    run_lines({"black"});
    EXPECT_TRUE(hist[move_num].flags & FLAG_CHECK);
    // The key depends on the position alone, so changing the side twice must end at the same
    // value.
    EXPECT_EQ(hist[move_num].key, checked_key);
}

TEST_F(Xboard, UndoAndRemove) {
    ASSERT_TRUE(play({"e2e4", "e7e5", "g1f3"}));
    // In protocol mode UNDO takes back one move and REMOVE two, so the record goes from 3 to 2 and
    // then to 0. At 0 both leave the game as it is.
    run_lines({"undo"});
    EXPECT_EQ(move_num, 2);
    run_lines({"remove"});
    EXPECT_EQ(move_num, 0);
    run_lines({"remove", "undo"});
    EXPECT_EQ(move_num, 0);
    EXPECT_EQ(board[12][WHITE], PAWN);
}

// Every change of the game gives a resigned engine a game to play on.
TEST_F(Xboard, ChangedGameEndsTheResignation) {
    for (const char *line : {"undo", "remove", "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"}) {
        // Set again on each pass, since the line before has just cleared it. The game is still at
        // its start, so UNDO and REMOVE clear the resignation even with no move to take back.
        have_resigned = 1;
        resigncounter = 7;
        run_lines({line});
        EXPECT_EQ(have_resigned, 0) << line;
        EXPECT_EQ(resigncounter, 0) << line;
    }
    have_resigned = 1;
    feed_stdin("#\nKe1\nc\nKe8\n.\n");
    run_lines({"edit"});
    EXPECT_EQ(have_resigned, 0);
    // A refused position changes nothing, the resignation included.
    have_resigned = 1;
    // The board field has nine ranks, one too many, so the position is refused.
    run_lines({"setboard 8/8/8/8/8/8/8/8/P w - - 0 1"});
    EXPECT_EQ(have_resigned, 1);
    have_resigned = 0;
}

// A low OTIM limits the depth for its game only, and not under ST.
TEST_F(Xboard, OtimDepthLimitEndsWithTheGame) {
    eng.search_depth = 6;
    run_lines({"otim 500"});
    EXPECT_EQ(eng.search_depth, 4);
    // A second OTIM must not save the limited depth 4 as the one to return to; the end of the game
    // still brings back 6.
    run_lines({"otim 300"});
    end_game_clock_settings();
    EXPECT_EQ(eng.search_depth, 6);
    // SD given after OTIM replaces the limit, so ending the game keeps 9 and does not return to 6.
    run_lines({"otim 500", "sd 9"});
    end_game_clock_settings();
    EXPECT_EQ(eng.search_depth, 9);
    run_lines({"st 1", "otim 50"});
    EXPECT_EQ(eng.search_depth, 9);
    // LEVEL ends the fixed time per move set by ST, and OTIM can limit the depth again.
    run_lines({"level 40 5 0", "otim 50"});
    EXPECT_EQ(eng.search_depth, 4);
    end_game_clock_settings();
}

// The OTIM limit belongs to the session that set it: another session's NEW
// leaves it, its own NEW lifts it.
TEST_F(Xboard, OtimDepthLimitIsTheSessionsOwn) {
    eng.search_depth = 6;
    run_lines({"otim 500"});
    ASSERT_EQ(eng.search_depth, 4);
    xboard_session other;
    // From here end_game_clock_settings works on the other session, which holds no limit and so
    // must leave the depth at 4.
    eng.xboard = &other;
    end_game_clock_settings();
    EXPECT_EQ(eng.search_depth, 4);
    EXPECT_FALSE(other.otim_depth_on);
    // This must also make the test's own session current again, or the next call would not restore
    // depth 6. The local one is destroyed when the test returns, so eng.xboard must not keep
    // pointing to it.
    xboard_session &own = test_xboard_session();
    EXPECT_TRUE(own.otim_depth_on);
    end_game_clock_settings();
    EXPECT_EQ(eng.search_depth, 6);
}

TEST_F(Xboard, PostAndNopost) {
    run_lines({"nopost"});
    EXPECT_EQ(eng.post_thinking, 0);
    run_lines({"post"});
    EXPECT_EQ(eng.post_thinking, 1);
}

// The clock rows reach their handlers, and PAUSE consumes lines up to RESUME.
TEST_F(Xboard, TimeCommandsAndPause) {
    // WHITE leaves the engine playing Black, so TIME sets Black's clock and OTIM sets White's.
    run_lines({"white", "sd 3", "time 500", "otim 999"});
    EXPECT_EQ(eng.clock.base[BLACK], 500);
    EXPECT_EQ(eng.clock.base[WHITE], 999);
    EXPECT_EQ(eng.search_depth, 4);
    run_lines({"sd 3", "level 40 5 0"});
    EXPECT_EQ(eng.search_depth, 3);
    EXPECT_EQ(eng.clock.my_secs, 5);
    // The clock counts hundredths of a second: 5 minutes are 5 * 60 * 100 = 30000.
    EXPECT_EQ(eng.clock.base[BLACK], 30000);

    feed_stdin("e2e4\nping 1\n Resume\nresume\nping 2\n");
    EXPECT_EQ(run_lines({"pause"}), "");
    EXPECT_EQ(move_num, 0);
    char line[200];
    // The next line left is ping 2, so PAUSE read past the indented Resume and stopped at the
    // plain resume. Had the first one ended it, resume would be read here.
    ASSERT_TRUE(read_input_line(line, sizeof line));
    EXPECT_STREQ(line, "ping 2\n");
}
