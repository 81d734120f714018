// The tables' rules as the searches rely on them (the game's table, and the
// one the strong search's threads share, which keeps the same): which entry a result
// keeps or replaces, the best move kept without a score, and a mate score
// that goes into the table at one ply and comes out at another.
#include <gtest/gtest.h>

#include <string>

#include "position/game.h"
#include "position/makemove.h"
#include "search/score.h"
#include "search/strong/table.h"
#include "search/strong/worker.h"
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

// The two tables, seen alike: the game's (one thread) and the one that the
// strong search's threads share, which must keep the same rules.
struct game_view {
    trans_table &t;
    tt_entry read(std::uint64_t key) const { return t.entries[key & t.mask]; }
    bool stale(const tt_entry &e) const { return tt_stale(t, e); }
};
struct shared_view {
    shared_table &t;
    tt_entry read(std::uint64_t key) const { return tt_peek(t, key); }
    bool stale(const tt_entry &e) const { return e.generation != t.generation; }
};

template <class Table, class View>
void check_keep(const keep_case &c, Table &table, const View &view) {
    const std::uint64_t key = 0x0123456789ABCDEFull;
    const std::uint64_t other = key + 1024;  // the same slot
    tt_store_keep(table, key, c.stored_depth, 10, TT_EXACT, stored_move);
    if (c.stale) mark_all_stale(table);
    const move_entry none = {0, 0, nullptr};
    tt_store_keep(table, c.same_key ? key : other, c.new_depth, 20, c.new_bound, c.with_move ? new_move : none);
    const tt_entry e = view.read(key);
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
    EXPECT_FALSE(view.stale(e));
    if (c.with_move)
        EXPECT_TRUE(same_move(e.move, new_move));
    else if (c.move_kept)
        EXPECT_TRUE(same_move(e.move, stored_move));
    else
        EXPECT_EQ(e.move.make, do_not_move) << "another position's move must not stay";
}

class KeepRule : public ::testing::TestWithParam<keep_case> {};

TEST_P(KeepRule, KeepsOrReplacesAsTheRuleSays) {
    fresh_engine(1024);
    {
        SCOPED_TRACE("the game's table");
        check_keep(GetParam(), game_table, game_view{game_table});
    }
    SCOPED_TRACE("the shared table");
    shared_table shared;
    allocate_table(shared, 1024);
    check_keep(GetParam(), shared, shared_view{shared});
    free_table(shared);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepRule, ::testing::ValuesIn(keep_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// A best move put in without a score: over another position's entry it holds
// no depth and no bound; over its own position's entry the score, depth and
// bound stay; either way the entry is fresh again.
template <class Table, class View>
void check_move(Table &table, const View &view) {
    const std::uint64_t key = 4242, other = key + 1024;
    tt_store_keep(table, other, 9, 33, TT_LOWER, stored_move);
    mark_all_stale(table);
    tt_store_move(table, key, new_move);
    tt_entry e = view.read(key);
    EXPECT_EQ(e.key, key);
    EXPECT_EQ(e.depth, -1);
    EXPECT_EQ(e.bound, 0);
    EXPECT_EQ(e.score, 0);
    EXPECT_TRUE(same_move(e.move, new_move));
    EXPECT_FALSE(view.stale(e));

    tt_store_keep(table, key, 6, -70, TT_UPPER, stored_move);
    mark_all_stale(table);
    tt_store_move(table, key, new_move);
    e = view.read(key);
    EXPECT_EQ(e.depth, 6);
    EXPECT_EQ(e.score, -70);
    EXPECT_EQ(e.bound, TT_UPPER);
    EXPECT_TRUE(same_move(e.move, new_move));
    EXPECT_FALSE(view.stale(e));
}

TEST(TableMove, StoredWithoutAScore) {
    fresh_engine(1024);
    {
        SCOPED_TRACE("the game's table");
        check_move(game_table, game_view{game_table});
    }
    SCOPED_TRACE("the shared table");
    shared_table shared;
    allocate_table(shared, 1024);
    check_move(shared, shared_view{shared});
    free_table(shared);
}

// The shared table's entries keep a score over the whole range the search
// gives (mates a million away, negative ones), every move kind, and the
// depths; a probe finds only its own key and makes the entry fresh.
TEST(SharedTable, EntriesHoldWhatWasStored) {
    fresh_engine(1024);
    shared_table t;
    allocate_table(t, 1024);
    const move_entry moves[] = {
        {12, 28, pawn_jump}, {60, 62, bk_castle}, {52, 60, pawn_to_knight}, {0, 0, do_not_move}};
    const int scores[] = {0, -1, 8388607 - 1, -(8388607 - 1), SCORE_MATE_BOUND + 5, -1000000};
    std::uint64_t key = 0x9E3779B97F4A7C15ull;
    for (const move_entry &m : moves)
        for (int score : scores)
            for (int depth : {-1, 0, 7, 120}) {
                key = key * 6364136223846793005ull + 1442695040888963407ull;
                mark_all_stale(t);
                tt_store_keep(t, key, depth, score, TT_LOWER, m);
                tt_entry e{};
                ASSERT_TRUE(tt_probe(t, key, e));
                EXPECT_EQ(e.score, score);
                EXPECT_EQ(e.depth, depth);
                EXPECT_EQ(e.bound, TT_LOWER);
                EXPECT_TRUE(same_move(e.move, m));
                EXPECT_FALSE(tt_probe(t, key ^ 1, e));
            }
    free_table(t);
}

// A fresh entry of the shared table (all zeros, as the system's pages come)
// is found by no probe, not even of key 0, new or cleared; a result stored
// without a move over one carries the placeholder, never a move of nothing.
TEST(SharedTable, FreshEntriesAreFoundByNoKey) {
    shared_table t;
    allocate_table(t, 1024);
    tt_entry e{};
    for (int cleared = 0; cleared < 2; cleared++) {
        SCOPED_TRACE(cleared ? "cleared" : "new");
        for (std::uint64_t key : {std::uint64_t{0}, std::uint64_t{1024}, std::uint64_t{77}})
            EXPECT_FALSE(tt_probe(t, key, e)) << key;
        EXPECT_EQ(table_permille(t), 0);
        tt_store_keep(t, 0, 3, 5, TT_LOWER, {0, 0, nullptr});
        ASSERT_TRUE(tt_probe(t, 0, e));
        EXPECT_EQ(e.move.make, do_not_move);
        tt_store_keep(t, 77, 2, 9, TT_EXACT, stored_move);
        clear_table(t);
    }
    free_table(t);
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

class MateThroughTable : public strong_search_test {};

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
    {"MatedInTwo", "7k/8/6K1/8/8/8/8/6R1 b", 5, 4, false},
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
