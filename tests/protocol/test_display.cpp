#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/display.h"
#include "session/engine.h"
#include "tests/support/expected_output.h"
#include "tests/support/shell_fixture.h"

namespace {
class Display : public ::testing::Test {
protected:
    void SetUp() override { fresh_game(); }
};
}  // namespace

TEST_F(Display, InitialBoardAndClocks) { EXPECT_EQ(output_of(show_board), std::string(initial_board) + fresh_clocks); }

// Each entry's time counts against the colour whose move produced it.
TEST_F(Display, ClocksChargeTheColourThatMoved) {
    ASSERT_TRUE(play({"e2e4", "e7e5"}));
    hist[1].time_used = 3;    // White's e2e4
    hist[2].time_used = 312;  // Black's reply
    EXPECT_EQ(eng.clock.remaining_time(WHITE), 90000 - 3);
    EXPECT_EQ(eng.clock.remaining_time(BLACK), 90000 - 312);
    std::string out = output_of(show_board);
    EXPECT_NE(out.find("W: 14:59\tB: 14:56\n"), std::string::npos) << out;

    // An overdrawn clock shows negative minutes and seconds.
    eng.clock.base[BLACK] = 100;
    hist[2].time_used = 6250;  // 61.5 s over
    out = output_of(show_board);
    EXPECT_NE(out.find("\tB: -1:-1\n"), std::string::npos) << out;
}

// The status view, with the evaluation the classic search starts from.
TEST_F(Display, StatusAtStartAndAfterAPawnJump) {
    const std::string start =
        "White is to play move number 1\n"
        "White Castling: KQ\tBlack Castling KQ\n"
        "In check: No\tPawn jumped: No(A1)\n"
        "Advantage: -2\n";
    EXPECT_EQ(run_lines({"show"}), start);
    EXPECT_EQ(run_lines({"show me"}), start);

    ASSERT_TRUE(play({"e2e4", "e7e5", "e1e2"}));
    const std::string after =
        "Black is to play move number 4\n"
        "White Castling: --\tBlack Castling KQ\n"
        "In check: No\tPawn jumped: No(A1)\n"
        "Advantage: 19\n";
    EXPECT_EQ(run_lines({"SHOW"}), after);
    ASSERT_TRUE(play({"d7d5"}));
    const std::string out = run_lines({"show"});
    EXPECT_NE(out.find("In check: No\tPawn jumped: Yes(D5)\n"), std::string::npos) << out;
}

TEST_F(Display, HistoryLayout) {
    EXPECT_EQ(run_lines({"show history"}), "\n");
    ASSERT_TRUE(play({"e2e4", "e7e5", "g1f3", "d7d6", "f1b5"}));
    for (int i = 1; i <= 5; i++) hist[i].time_used = 10 * i;
    // Five plies fill two lines and half a third. The times appear as stored, and the plus marks
    // the check from b5 through the empty d7.
    EXPECT_EQ(run_lines({"show History"}), "\n1:\te2e4(10)\te7e5(20)\n2:\tg1f3(30)\td7d6(40)\n3:\tf1b5+(50)\n");
}

TEST_F(Display, LegalMovesInGenerationOrder) {
    EXPECT_EQ(run_lines({"show moves"}),
              "b1c3\tb1a3\tg1h3\tg1f3\ta2a3\ta2a4\tb2b3\tb2b4\tc2c3\tc2c4\td2d3\td2d4\t"
              "e2e3\te2e4\tf2f3\tf2f4\tg2g3\tg2g4\th2h3\th2h4\t\n");
    // The view must give back the list space it used, or later move generation would start higher
    // up.
    EXPECT_EQ(list_end, 2);

    // Fool's mate: no legal move, an empty line.
    ASSERT_TRUE(play({"f2f3", "e7e5", "g2g4", "d8h4"}));
    EXPECT_EQ(run_lines({"show moves"}), "\n");
}

// An over-long second word is cut at the buffer and still selects the status view.
TEST_F(Display, OverlongSecondWordIsCut) {
    std::string line = "show " + std::string(5000, 'm');
    const std::string out = output_of([&] { show_info(line.c_str()); });
    // Searching backwards from position 0 can match just at the start, so this tests the first
    // line of the output.
    EXPECT_EQ(out.rfind("White is to play move number 1\n", 0), 0u);
}
