// UCI's go line read into what it asks for, and the info string lines on
// what it leaves out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/position_setup.h"
#include "uci/uci.h"

namespace {

// read_go's result, with what it printed.
go_request read_printed(const char *line, std::string *printed) {
    // Text still waiting in the stdio buffer would otherwise be written out during the capture and
    // be taken for read_go's.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    const go_request go = read_go(line);
    std::fflush(stdout);
    *printed = ::testing::internal::GetCapturedStdout();
    return go;
}

TEST(ReadGo, EveryWordAndItsNumber) {
    new_start();
    std::string printed;
    // Nine words with a number each share one line, so a word that took its neighbour's number
    // would upset the fields after it. The btime is below zero, binc has a plus sign, and movetime
    // is above the cap.
    const go_request go = read_printed(
        "go wtime 300000 btime -5 winc 2000 binc +1000 movestogo 40 movetime 99999999999999999 depth 7 nodes 0 "
        "mate 3",
        &printed);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(go.time_left[WHITE], 300000);
    EXPECT_EQ(go.time_left[BLACK], -5);
    EXPECT_EQ(go.increment[WHITE], 2000);
    EXPECT_EQ(go.increment[BLACK], 1000);
    EXPECT_EQ(go.moves_to_go, 40);
    EXPECT_EQ(go.move_time, 1000000000000LL);  // held within 10^12
    EXPECT_EQ(go.depth, 7);
    EXPECT_EQ(go.nodes, 0);
    EXPECT_EQ(go.mate, 3);
    EXPECT_FALSE(go.infinite);
    EXPECT_FALSE(go.ponder);
    EXPECT_EQ(go.search_move_count, 0);

    const go_request bare = read_printed("go", &printed);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(bare.time_left[WHITE], GO_NOT_GIVEN);
    EXPECT_EQ(bare.move_time, GO_NOT_GIVEN);
    EXPECT_EQ(bare.depth, GO_NOT_GIVEN);
    EXPECT_EQ(bare.nodes, GO_NOT_GIVEN);
    EXPECT_EQ(bare.mate, GO_NOT_GIVEN);
}

// printed is the whole output expected, compared for equality, so an extra message fails the case
// as much as a missing one.
struct go_case {
    const char *line;
    const char *printed;
};

TEST(ReadGo, WhatItLeavesOutIsTold) {
    // A known word after depth or mate is not taken for a bad number: "depth infinite" is answered
    // like a bare depth, while x5 is quoted back. In the last line e2e4 passes without a message,
    // the two bad moves are named one by one, and depth ends the list.
    const go_case cases[] = {
        {"go depth", "info string go: a number expected after depth\n"},
        {"go depth infinite", "info string go: a number expected after depth\n"},
        {"go depth x5", "info string go: a number expected after depth, not 'x5'\n"},
        {"go nodes 5k", "info string go: a number expected after nodes, not '5k'\n"},
        {"go mate ponder", "info string go: a number expected after mate\n"},
        {"go fast", "info string go: 'fast' ignored\n"},
        {"go searchmoves e2e4 e2e5 E7E5 depth 3",
         "info string searchmoves: e2e5 is no legal move, left out\n"
         "info string searchmoves: E7E5 is no legal move, left out\n"},
    };
    for (const go_case &c : cases) {
        new_start();
        std::string printed;
        read_printed(c.line, &printed);
        EXPECT_EQ(printed, c.printed) << c.line;
    }
}

TEST(ReadGo, FlagsAndSearchMoves) {
    new_start();
    std::string printed;
    // The word ponder ends the list after two moves and still counts as a flag. depth finds no
    // number, so it stays not given.
    go_request go = read_printed("go infinite searchmoves e2e4 g1f3 ponder depth infinite", &printed);
    EXPECT_TRUE(go.infinite);
    EXPECT_TRUE(go.ponder);
    // Asserted before the entries are read, since they mean something only if both moves were
    // kept.
    ASSERT_EQ(go.search_move_count, 2);
    EXPECT_EQ(go.search_moves[0].from, sq_of("e2"));
    EXPECT_EQ(go.search_moves[1].to, sq_of("f3"));
    EXPECT_EQ(go.depth, GO_NOT_GIVEN);
    // A second searchmoves replaces the first.
    go = read_printed("go searchmoves e2e4 searchmoves d2d4", &printed);
    ASSERT_EQ(go.search_move_count, 1);
    EXPECT_EQ(go.search_moves[0].from, sq_of("d2"));
}

// At ponderhit the move has the budget that go's clock planned, less the
// time pondered since go; none left is none, and no limit stays no limit.
TEST(PonderhitLimits, TheBudgetLessTheTimePondered) {
    // A limit of -1 is none, while 0 is a budget used up; taking off the pondered time must not
    // turn one into the other.
    struct limits_case {
        std::int64_t soft_us, hard_us;  // planned at go
        std::int64_t pondered_us;       // from go to ponderhit
        std::int64_t want_soft_us, want_hard_us;
    };
    // Each limit is reduced on its own and stops at 0: with 900000 pondered, the soft 500000 falls
    // to 0 while the hard 2000000 leaves 1100000. Without a soft limit, a hard 1500000 less
    // 1000000 still leaves 500000.
    const limits_case cases[] = {
        {500000, 2000000, 0, 500000, 2000000},
        {500000, 2000000, 200000, 300000, 1800000},
        {500000, 2000000, 900000, 0, 1100000},
        {500000, 2000000, 5000000, 0, 0},
        {-1, -1, 3000000, -1, -1},
        {-1, 1500000, 1000000, -1, 500000},
        {500000, 2000000, -4000, 500000, 2000000},  // a clock that went back spent nothing
    };
    const std::int64_t go_us = 7000000000LL;  // beyond 32 bits
    for (const limits_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.soft_us) + " " + std::to_string(c.hard_us) + " " + std::to_string(c.pondered_us));
        move_limits planned = no_limits;
        planned.start_us = go_us;
        planned.soft_us = c.soft_us;
        planned.hard_us = c.hard_us;
        planned.nodes = 12345;
        const move_limits l = ponderhit_limits(planned, go_us, go_us + c.pondered_us);
        // Counting starts again at ponderhit. The pondered time is already off the budget, so
        // counting from go would charge it twice.
        EXPECT_EQ(l.start_us, go_us + c.pondered_us);
        EXPECT_EQ(l.soft_us, c.want_soft_us);
        EXPECT_EQ(l.hard_us, c.want_hard_us);
        EXPECT_EQ(l.nodes, 12345u);
    }
}

}  // namespace
