// The protocols' report of an iteration, printed in process: node counts
// beyond 32 bits, which no test search reaches, print whole in the xboard
// thinking line and in UCI's nodes and nps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "main/turn.h"
#include "session/engine.h"
#include "tests/support/position_setup.h"
#include "uci/uci.h"

namespace {

// What print prints for the report.
std::string printed(void (*print)(const iteration_report &), const iteration_report &r) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    print(r);
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

TEST(IterationReport, NodeCountsBeyond32Bits) {
    new_start();
    move_entry e2e4;
    ASSERT_TRUE(find_move(sq_of("e2"), sq_of("e4"), nullptr, e2e4));
    // 2^32 + 5 nodes in the iteration, 2^33 + 7 in 2 s of search.
    iteration_report r = {9, 0, 31, 250, 4294967301ULL, 8589934599ULL, 2000000, true, e2e4, true, false, &e2e4, 1};
    const int saved_post = eng.post_thinking, saved_xboard = eng.xboard_mode;
    eng.post_thinking = 1;
    eng.xboard_mode = 1;
    // The strong search's thinking line (it has a line of its own) gives the
    // time and nodes since the search began, as UCI does.
    EXPECT_EQ(printed(print_thinking, r), " 9       31     200 8589934599 e2e4 \n");
    EXPECT_EQ(printed(uci_report_iteration, r),
              "info depth 10 score cp 31 nodes 8589934599 time 2000 nps 4294967299 pv e2e4\n");
    // A bound says so; an iteration that proved nothing prints nothing.
    r.completed = false;
    r.lower_bound = true;
    EXPECT_EQ(printed(uci_report_iteration, r),
              "info depth 10 score cp 31 lowerbound nodes 8589934599 time 2000 nps 4294967299 pv e2e4\n");
    // The strong search's lines give the deepest ply and the table's fill;
    // a seldepth of 0 is one the search did not count, a fill of -1 one it
    // does not tell.
    r.seldepth = 14;
    r.hashfull = 37;
    EXPECT_EQ(printed(uci_report_iteration, r),
              "info depth 10 seldepth 14 score cp 31 lowerbound nodes 8589934599 time 2000 nps 4294967299 hashfull 37"
              " pv e2e4\n");
    r.seldepth = 0;
    r.hashfull = -1;
    EXPECT_EQ(printed(uci_report_iteration, r).rfind("info depth 10 score cp 31 lowerbound ", 0), 0u);
    r.proved = false;
    EXPECT_EQ(printed(uci_report_iteration, r), "");
    EXPECT_EQ(printed(print_thinking, r), "");
    // A pass that failed its window shows its bound and its move in UCI,
    // and nothing in xboard's thinking, which shows what is proved only.
    r.failed_pass = -1;
    r.lower_bound = false;
    EXPECT_EQ(printed(uci_report_iteration, r),
              "info depth 10 score cp 31 upperbound nodes 8589934599 time 2000 nps 4294967299 pv e2e4\n");
    EXPECT_EQ(printed(print_thinking, r), "");
    r.failed_pass = 1;
    r.lower_bound = true;
    EXPECT_EQ(printed(uci_report_iteration, r),
              "info depth 10 score cp 31 lowerbound nodes 8589934599 time 2000 nps 4294967299 pv e2e4\n");
    eng.post_thinking = saved_post;
    eng.xboard_mode = saved_xboard;
}

// The strong search's line writes a promotion with its piece, in the
// thinking line as in UCI's pv.
TEST(IterationReport, PromotionsWithTheirPiece) {
    new_fen("8/1P6/8/8/8/8/k7/7K w - - 0 1");
    std::vector<move_entry> line;
    for (const move_entry &m : generated())
        if (m.from == sq_of("b7")) line.push_back(m);
    ASSERT_EQ(line.size(), 4u);
    const iteration_report r = {3, 0, 800, 1, 300, 900, 50000, true, line[0], true, false, line.data(), 4};
    const int saved_post = eng.post_thinking, saved_xboard = eng.xboard_mode;
    eng.post_thinking = 1;
    for (const int xboard : {0, 1}) {
        eng.xboard_mode = xboard;
        const std::string text = printed(print_thinking, r);
        for (const char *promotion : {"b7b8q ", "b7b8r ", "b7b8b ", "b7b8n "})
            EXPECT_NE(text.find(promotion), std::string::npos) << promotion << " missing from " << text;
    }
    eng.post_thinking = saved_post;
    eng.xboard_mode = saved_xboard;
}

}  // namespace
