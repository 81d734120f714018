// The table's rules as the strong search relies on them: which entry a result
// keeps or replaces, the best move kept without a score, and a mate score
// that goes into the table at one ply and comes out at another.
#include <gtest/gtest.h>

#include <string>

#include "position/game.h"
#include "position/makemove.h"
#include "search/score.h"
#include "search/strong/tree.h"
#include "session/engine.h"
#include "tests/support/search_setup.h"

namespace {

const move_entry stored_move = {1, 2, normal_move};
const move_entry new_move = {3, 4, king_move};

// A result stored under tt_store_keep over an entry already in the slot.
struct keep_case {
    const char *name;
    bool same_key;     // the new result is of the entry's own position
    bool stale;        // the entry is from an earlier search
    int stored_depth;  // the entry's depth
    int new_depth;     // the new result's depth
    int new_bound;     // the new result's bound
    bool with_move;    // the new result has a best move
    bool replaced;     // the slot then holds the new result
    bool move_kept;    // ... with the entry's move (else the new one, or the placeholder)
};

// Test reports show a case by its name instead of a dump of its bytes.
void PrintTo(const keep_case &c, std::ostream *os) { *os << c.name; }

const keep_case keep_cases[] = {
    {"OtherPositionThreePliesDeeperKept", false, false, 6, 3, TT_EXACT, true, false, false},
    {"OtherPositionTwoPliesDeeperReplaced", false, false, 5, 3, TT_LOWER, true, true, false},
    {"OtherPositionShallowerReplaced", false, false, 2, 7, TT_UPPER, true, true, false},
    {"StaleEntryOfAnyDepthReplaced", false, true, 30, 0, TT_UPPER, true, true, false},
    {"SamePositionMuchDeeperKeptAgainstABound", true, false, 8, 2, TT_LOWER, true, false, false},
    {"SamePositionMuchDeeperReplacedByAnExactResult", true, false, 8, 2, TT_EXACT, true, true, false},
    {"SamePositionShallowerReplaced", true, false, 3, 5, TT_UPPER, true, true, false},
    {"NoBestMoveKeepsTheEntrysMove", true, false, 3, 4, TT_UPPER, false, true, true},
    {"NoBestMoveOfAnotherPositionLeavesThePlaceholder", false, false, 3, 4, TT_UPPER, false, true, false},
};

class KeepRule : public ::testing::TestWithParam<keep_case> {};

TEST_P(KeepRule, KeepsOrReplacesAsTheRuleSays) {
    const keep_case &c = GetParam();
    fresh_engine(1024);
    const std::uint64_t key = 0x0123456789ABCDEFull;
    const std::uint64_t other = key + 1024;  // the same slot
    tt_store_keep(game_table, key, c.stored_depth, 10, TT_EXACT, stored_move);
    if (c.stale) mark_all_stale(game_table);
    const move_entry none = {0, 0, nullptr};
    tt_store_keep(game_table, c.same_key ? key : other, c.new_depth, 20, c.new_bound, c.with_move ? new_move : none);
    const tt_entry &e = game_table.entries[key & game_table.mask];
    if (!c.replaced) {
        EXPECT_EQ(e.key, key);
        EXPECT_EQ(e.depth, c.stored_depth);
        EXPECT_EQ(e.score, 10);
        EXPECT_EQ(e.bound, TT_EXACT);
        EXPECT_TRUE(same_move(e.move, stored_move));
        return;
    }
    EXPECT_EQ(e.key, c.same_key ? key : other);
    EXPECT_EQ(e.depth, c.new_depth);
    EXPECT_EQ(e.score, 20);
    EXPECT_EQ(e.bound, c.new_bound);
    EXPECT_FALSE(tt_stale(game_table, e));
    if (c.with_move)
        EXPECT_TRUE(same_move(e.move, new_move));
    else if (c.move_kept)
        EXPECT_TRUE(same_move(e.move, stored_move));
    else
        EXPECT_EQ(e.move.make, do_not_move) << "another position's move must not stay";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepRule, ::testing::ValuesIn(keep_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// A best move put in without a score: over another position's entry it holds
// no depth and no bound; over its own position's entry the score, depth and
// bound stay; either way the entry is fresh again.
TEST(TableMove, StoredWithoutAScore) {
    fresh_engine(1024);
    const std::uint64_t key = 4242, other = key + 1024;
    tt_store_keep(game_table, other, 9, 33, TT_LOWER, stored_move);
    mark_all_stale(game_table);
    tt_store_move(game_table, key, new_move);
    const tt_entry &e = game_table.entries[key & game_table.mask];
    EXPECT_EQ(e.key, key);
    EXPECT_EQ(e.depth, -1);
    EXPECT_EQ(e.bound, 0);
    EXPECT_EQ(e.score, 0);
    EXPECT_TRUE(same_move(e.move, new_move));
    EXPECT_FALSE(tt_stale(game_table, e));

    tt_store_keep(game_table, key, 6, -70, TT_UPPER, stored_move);
    mark_all_stale(game_table);
    tt_store_move(game_table, key, new_move);
    EXPECT_EQ(e.depth, 6);
    EXPECT_EQ(e.score, -70);
    EXPECT_EQ(e.bound, TT_UPPER);
    EXPECT_TRUE(same_move(e.move, new_move));
    EXPECT_FALSE(tt_stale(game_table, e));
}

// ---- A mate through the table at different plies ----

constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

// The root score of a strong search of the position to depth.
int strong_score(const std::string &fen, int depth) {
    EXPECT_TRUE(set_fen(fen)) << fen;
    think(depth, silent);
    return best_score;
}

// The position's FEN with the given move number.
std::string at_move(const char *placement_and_side, int move_number) {
    return std::string(placement_and_side) + " - - 0 " + std::to_string(move_number);
}

class MateThroughTable : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_engine();
        choose_search(SEARCH_STRONG);
        reset_thinking();
    }
    void TearDown() override { choose_search(SEARCH_CLASSIC); }
};

// The table keeps a mate as counted from the node that found it, so that the
// same mate found at any ply goes into the same entry.
TEST_F(MateThroughTable, StoredAsCountedFromTheNode) {
    for (int ply : {0, 1, 17, 300}) {
        EXPECT_EQ(strong_score_to_table(mated_score(ply + 3), ply), mated_score(3)) << ply;
        EXPECT_EQ(strong_score_to_table(-mated_score(ply + 5), ply), -mated_score(5)) << ply;
        EXPECT_EQ(strong_score_to_table(-250, ply), -250) << ply;
    }
}

struct mate_case {
    const char *name;
    const char *position;  // placement and side to move
    int depth;             // a depth that finds the mate
    int mate_plies;        // plies from the root to the mated position
    bool winning;          // the side to move mates (else it is mated)
};

void PrintTo(const mate_case &c, std::ostream *os) { *os << c.name; }

const mate_case mate_cases[] = {
    {"MateInTwo", "7k/8/5K2/8/8/8/8/6R1 w", 4, 3, true},
    {"MatedInTwo", "7k/8/6K1/8/8/8/8/6R1 b", 4, 4, false},
};

// The score of the current position to depth under the null window just
// below `score`, as a node of a search from the game's start sees it (its
// ply below that root is its record index): an entry of the position
// answers it at once.
int null_window_score(int score, int depth) { return strong_tree_score(score - 1, score, depth, 0); }

class MateAtOtherPlies : public MateThroughTable, public ::testing::WithParamInterface<mate_case> {};

// Found by a search at one ply, the mate comes out of the table at another
// as the same number of plies from there, for either side and earlier or
// later in the game; without the entry a shallow search does not see it.
TEST_P(MateAtOtherPlies, ComesOutCountedFromTheNewNode) {
    const mate_case &c = GetParam();
    const int black = c.position[std::string(c.position).size() - 1] == 'b';
    const auto mate_score = [&](int move_number) {
        const int s = mated_score(2 * (move_number - 1) + black + c.mate_plies);
        return c.winning ? -s : s;
    };
    for (const auto &[first, second] : {std::pair{1, 31}, std::pair{31, 1}}) {
        SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
        clear_table(game_table);
        reset_thinking();
        ASSERT_EQ(strong_score(at_move(c.position, first), c.depth), mate_score(first));
        ASSERT_TRUE(set_fen(at_move(c.position, second)));
        EXPECT_EQ(null_window_score(mate_score(second), 1), mate_score(second));
        clear_table(game_table);
        EXPECT_NE(null_window_score(mate_score(second), 1), mate_score(second));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MateAtOtherPlies, ::testing::ValuesIn(mate_cases),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
