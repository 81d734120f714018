#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "main/turn.h"
#include "search/classic/alphabeta.h"
#include "search/classic/root.h"
#include "search/timectl.h"
#include "session/newgame.h"
#include "session/state.h"
#include "tests/support/shell_fixture.h"
#include "xboard/xboard.h"

// NEW in the middle of a game, with settings that it must keep.
TEST(NewGame, RestoresTheStartAndKeepsTheSettings) {
    fresh_game();
    ASSERT_TRUE(play({"e2e4", "e7e5", "e1e2"}));
    comp_moves[BLACK] = 0;
    comp_moves[WHITE] = 1;
    game_mode = 2;
    search_depth = 5;
    chatter = 0;
    have_resigned = 1;
    resigncounter = 7;
    best_score = -999945;
    move_count = 30;
    show_score = 0;
    history_table[12][28] = 500;
    engine_clock = WHITE;
    list_end = 40;

    const std::string out = run_lines({"new"});
    EXPECT_NE(out.find("[vexol] loading opening book\n"), std::string::npos);
    EXPECT_EQ(move_num, 0);
    EXPECT_EQ(hist[0].flags, 31);
    EXPECT_EQ(hist[0].undo, &do_nothing);
    EXPECT_EQ(list_end, 2);
    EXPECT_EQ(move_list[0].make, &do_not_move);
    EXPECT_EQ(board[4][WHITE], KING);
    EXPECT_EQ(board[12][WHITE], PAWN);
    EXPECT_EQ(board[28][WHITE], EMPTY);
    EXPECT_EQ(king_pos[WHITE], 4);
    EXPECT_EQ(comp_moves[BLACK], 1);
    EXPECT_EQ(comp_moves[WHITE], 0);
    EXPECT_EQ(game_mode, 0);
    // The root's counters and the ordering memory start afresh.
    EXPECT_EQ(have_resigned, 0);
    EXPECT_EQ(resigncounter, 0);
    EXPECT_EQ(best_score, 0);
    EXPECT_EQ(move_count, 0);
    EXPECT_EQ(show_score, 1);
    EXPECT_EQ(history_table[12][28], 0);
    EXPECT_EQ(hist[0].key, hash_position(game));
    EXPECT_EQ(history_score[0], 1);
    EXPECT_EQ(history_score[10], 1024);
    // The console NEW leaves the engine's clock alone; the settings stay.
    EXPECT_EQ(engine_clock, WHITE);
    EXPECT_EQ(search_depth, 5);
    EXPECT_EQ(chatter, 0);

    // The xboard NEW makes Black's clock the engine's, and ends the depth
    // limit a low OTIM set in the last game.
    protocol_mode();
    run_lines({"otim 500"});
    EXPECT_EQ(search_depth, 4);
    EXPECT_NE(run_lines({"new"}).find("[vexol] loading opening book\n"), std::string::npos);
    EXPECT_EQ(engine_clock, BLACK);
    EXPECT_EQ(search_depth, 5);
}

// After a game lost by far, the first search of the next game starts from
// best_score 0 and does not resign.
TEST(NewGame, FirstSearchIsUnaffectedByTheLastGame) {
    fresh_game();
    run_lines({"new"});
    best_score = -999945;
    move_count = 30;
    resigncounter = 6;
    run_lines({"new"});
    chatter = 0;
    post_thinking = 0;
    my_secs = INT_MAX;
    input_ended = true;
    const std::string out = output_of([] { EXPECT_EQ(search_turn(2), 1); });
    EXPECT_EQ(out.rfind("best_score = 0\n", 0), 0u) << out;
    EXPECT_EQ(out.find("resign"), std::string::npos) << out;
    input_ended = false;
}
