#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>

#include "main/turn.h"
#include "search/classic/alphabeta.h"
#include "search/classic/root.h"
#include "search/timectl.h"
#include "session/engine.h"
#include "session/newgame.h"
#include "tests/support/shell_fixture.h"
#include "xboard/xboard.h"

namespace {
// What a search to depth prints and plays, each thinking line without its
// time, which varies from run to run.
std::string next_search(int depth) {
    eng.chatter = 0;
    eng.post_thinking = 1;
    eng.clock.my_secs = INT_MAX;
    eng.input_ended = true;
    const std::string out = output_of([depth] {
        turn_state turn;
        EXPECT_EQ(search_turn(turn, depth), 1);
    });
    eng.input_ended = false;
    static const std::regex time_field(R"((^|\n)( *-?\d+ +-?\d+ +)\d+ )");
    return std::regex_replace(out, time_field, "$1$2T ");
}
}  // namespace

// NEW in the middle of a game that searched and resigned: the next search
// prints and plays exactly as the first of a fresh game, whatever the last
// game left in the position, its record, the table and the ordering memory;
// the computer is on Black again, and the settings stay.
TEST(NewGame, SearchesAsAFreshGameAndKeepsTheSettings) {
    fresh_game();
    run_lines({"new"});
    ASSERT_TRUE(play({"e2e4"}));
    const std::string want = next_search(4);
    ASSERT_NE(want.find("\n 4 "), std::string::npos) << want;

    fresh_game();
    run_lines({"new"});
    ASSERT_TRUE(play({"d2d4", "d7d5"}));
    next_search(4);
    ASSERT_TRUE(play({"g8f6"}));
    next_search(4);
    eng.comp_moves[BLACK] = 0;
    eng.comp_moves[WHITE] = 1;
    eng.search_depth = 5;
    eng.chatter = 0;
    eng.clock.engine_clock = WHITE;
    have_resigned = 1;
    resigncounter = 7;

    const std::string out = run_lines({"new"});
    EXPECT_NE(out.find("[vexol] loading opening book\n"), std::string::npos);
    EXPECT_EQ(eng.comp_moves[BLACK], 1);
    EXPECT_EQ(eng.comp_moves[WHITE], 0);
    // The console NEW leaves the engine's clock alone; the settings stay.
    EXPECT_EQ(eng.clock.engine_clock, WHITE);
    EXPECT_EQ(eng.search_depth, 5);
    EXPECT_EQ(eng.chatter, 0);
    ASSERT_TRUE(play({"e2e4"}));
    EXPECT_EQ(next_search(4), want);

    // The xboard NEW makes Black's clock the engine's, and ends the depth
    // limit a low OTIM set in the last game.
    protocol_mode();
    run_lines({"otim 500"});
    EXPECT_EQ(eng.search_depth, 4);
    EXPECT_NE(run_lines({"new"}).find("[vexol] loading opening book\n"), std::string::npos);
    EXPECT_EQ(eng.clock.engine_clock, BLACK);
    EXPECT_EQ(eng.search_depth, 5);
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
    eng.chatter = 0;
    eng.post_thinking = 0;
    eng.clock.my_secs = INT_MAX;
    eng.input_ended = true;
    const std::string out = output_of([] {
        turn_state turn;
        EXPECT_EQ(search_turn(turn, 2), 1);
    });
    EXPECT_EQ(out.rfind("best_score = 0\n", 0), 0u) << out;
    EXPECT_EQ(out.find("resign"), std::string::npos) << out;
    eng.input_ended = false;
}
