#include <gtest/gtest.h>

#include <string>

#include "console/adjudicate.h"
#include "session/engine.h"
#include "tests/support/shell_fixture.h"

namespace {
class Adjudicate : public ::testing::Test {
protected:
    void SetUp() override { fresh_game(); }

    // One pass's adjudication, with the notice a loop keeps from pass to pass.
    std::string adjudicated() {
        return output_of([&] { adjudicate(notice); });
    }

    // The adjudication's output after each of the given moves, in order.
    std::vector<std::string> results_after(std::initializer_list<const char *> moves) {
        std::vector<std::string> out;
        for (const char *m : moves) {
            EXPECT_TRUE(do_move(game, m)) << m;
            out.push_back(adjudicated());
        }
        return out;
    }

    game_end_notice notice;
};
}  // namespace

TEST_F(Adjudicate, FoolsMateIsAnnouncedOnceAndSwitchesTheComputerOffEveryPass) {
    ASSERT_TRUE(play({"f2f3", "e7e5", "g2g4"}));
    EXPECT_EQ(adjudicated(), "");
    EXPECT_EQ(eng.comp_moves[BLACK], 1);
    ASSERT_TRUE(play({"d8h4"}));
    EXPECT_EQ(adjudicated(), "0-1 {White was checkmated}\n");
    EXPECT_EQ(eng.comp_moves[BLACK], 0);
    EXPECT_EQ(eng.comp_moves[WHITE], 0);
    EXPECT_EQ(move_num, 4);
    EXPECT_EQ(list_end, 2);
    // The position stands: the next pass says nothing, but still switches
    // the computer off.
    eng.comp_moves[WHITE] = 1;
    EXPECT_EQ(adjudicated(), "");
    EXPECT_EQ(eng.comp_moves[WHITE], 0);
    // Taken back and played again, the mate is announced again.
    undo_move(game);
    EXPECT_EQ(adjudicated(), "");
    ASSERT_TRUE(play({"d8h4"}));
    EXPECT_EQ(adjudicated(), "0-1 {White was checkmated}\n");
}

TEST_F(Adjudicate, BlackMatedInXboardModeIssuesForce) {
    protocol_mode();
    ASSERT_TRUE(play({"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"}));
    EXPECT_EQ(adjudicated(), "1-0 {Black was checkmated}\n");
    EXPECT_EQ(eng.comp_moves[BLACK], 0);
}

TEST_F(Adjudicate, StalemateReachedByMoves) {
    const auto out = results_after({"e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5", "h2h4", "a6h6", "a5c7", "f7f6",
                                    "c7d7", "e8f7", "d7b7", "d8d3", "b7b8", "d3h7", "b8c8", "f7g6", "c8e6"});
    for (std::size_t i = 0; i + 1 < out.size(); i++) EXPECT_EQ(out[i], "") << "after ply " << i + 1;
    EXPECT_EQ(out.back(), "1/2-1/2 {Stalemate}\n");
    EXPECT_EQ(eng.comp_moves[BLACK], 0);
}

// The initial position at entry 0 is never compared, so the first position
// to occur three times is the one after White's knight move.
TEST_F(Adjudicate, KnightShuffleIsDeclaredRightAfterTheFifthNf3) {
    const auto out = results_after({"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3"});
    for (std::size_t i = 0; i + 1 < out.size(); i++) EXPECT_EQ(out[i], "") << "after ply " << i + 1;
    EXPECT_EQ(out.back(), "1/2-1/2 {Draw by repetition}\n");
    EXPECT_EQ(eng.comp_moves[BLACK], 0);
}

// The placement after 2. exd5 recurs at plies 7 and 11; its first occurrence
// came from a capture and does not count.
TEST_F(Adjudicate, RepetitionDoesNotSpanACapture) {
    const auto out =
        results_after({"e2e4", "d7d5", "e4d5", "g8f6", "g1f3", "f6g8", "f3g1", "g8f6", "g1f3", "f6g8", "f3g1", "g8f6"});
    for (std::size_t i = 0; i + 1 < out.size(); i++) EXPECT_EQ(out[i], "") << "after ply " << i + 1;
    EXPECT_EQ(out.back(), "1/2-1/2 {Draw by repetition}\n");
}

TEST_F(Adjudicate, CheckWithAnEscapeIsNoResult) {
    ASSERT_TRUE(play({"e2e4", "f7f6", "d1h5"}));
    EXPECT_TRUE(hist[move_num].flags & FLAG_CHECK);
    EXPECT_EQ(adjudicated(), "");
}

// At the record's end no game move can be played: the game is over.
TEST_F(Adjudicate, GameAtTheRecordsEndIsFinished) {
    ASSERT_TRUE(play({"g1f3"}));
    const hist_entry e = hist[move_num];
    move_num = MAX_GAME_PLY;
    hist[move_num] = e;
    EXPECT_FALSE(do_move(game, "g8f6"));
    EXPECT_EQ(adjudicated(), "1/2-1/2 {Game too long}\n");
    EXPECT_EQ(eng.comp_moves[BLACK], 0);
}
