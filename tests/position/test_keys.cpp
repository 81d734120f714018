// Position keys, the random numbers behind them, and repetition counting.
#include <gtest/gtest.h>

#include "position/game.h"
#include "position/unmake.h"
#include "tests/support/position_setup.h"

namespace {

// Fixed values: the 32-bit and the 64-bit build must draw exactly these.
TEST(Keys, GeneratorIsTheSameOnEveryBuild) {
    seed_random(1);
    EXPECT_EQ(next_random(), 1216681718u);
    EXPECT_EQ(next_random(), 1601554128u);
    EXPECT_EQ(next_random(), 2085212535u);
    seed_random(0);
    EXPECT_EQ(next_random(), 1896895516u);
    seed_random(1);
    EXPECT_EQ(random_key(), 14186537482ull);
    seed_random(99);
    for (int i = 0; i < 10000; i++) {
        ASSERT_LT(next_random(), 1u << 31);
        ASSERT_LT(random_key(), 1ull << 35);
    }
}

// A seed fixes the whole table and with it every key, on every build: the
// transposition entries, and so the classic search's moves and its bench,
// depend on exactly these values.
TEST(Keys, SeedFixesTheTableAndTheKeys) {
    struct seed_case {
        std::int64_t seed;
        std::uint64_t first, second, last;  // hash_lookup[0][EMPTY][0], [0][EMPTY][1], [1][KING][63]
        std::uint64_t state;                // hash_lookup[1][EMPTY][31]: White to move, all rights
        std::uint64_t start, e4, e5;        // the keys of the start, after 1. e4, after 1. e4 e5
    };
    const seed_case cases[] = {
        {12345, 19899727272ull, 34146854457ull, 3385208659ull, 14412747549ull, 27004021320ull, 18446744058479206631ull,
         18955317790ull},
        {7, 854277076ull, 13031253275ull, 1204057469ull, 11364657432ull, 26709292430ull, 18446744072286733231ull,
         8897149183ull},
    };
    for (const seed_case &c : cases) {
        SCOPED_TRACE(c.seed);
        new_start(c.seed);
        EXPECT_EQ(hash_lookup[BLACK][EMPTY][0], c.first);
        EXPECT_EQ(hash_lookup[BLACK][EMPTY][1], c.second);
        EXPECT_EQ(hash_lookup[WHITE][KING][63], c.last);
        EXPECT_EQ(hash_lookup[WHITE][EMPTY][31], c.state);
        EXPECT_EQ(hist[0].key, c.start);
        ASSERT_EQ(do_move(game, "e2e4"), 1);
        EXPECT_EQ(hist[move_num].key, c.e4);
        ASSERT_EQ(do_move(game, "e7e5"), 1);
        EXPECT_EQ(hist[move_num].key, c.e5);
    }
}

TEST(Keys, BlackToMoveSetsTheHighBits) {
    new_start();
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    EXPECT_EQ(hist[move_num].key >> 35, (1ull << 29) - 1);
    ASSERT_EQ(do_move(game, "e7e5"), 1);
    EXPECT_EQ(hist[move_num].key >> 35, 0u);
}

std::uint64_t key_after(const std::vector<const char *> &moves) {
    new_start();
    for (const char *m : moves) EXPECT_EQ(do_move(game, m), 1) << m;
    return hist[move_num].key;
}

TEST(Keys, SamePositionSameKeyWhateverTheOrder) {
    EXPECT_EQ(key_after({"g1f3", "b8c6", "b1c3"}), key_after({"b1c3", "b8c6", "g1f3"}));
    EXPECT_NE(key_after({"g1f3", "b8c6", "b1c3"}), key_after({"g1f3", "g8f6", "b1c3"}));
    // The en-passant chance is not part of the key.
    const std::uint64_t jumped = key_after({"e2e4"});
    new_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(hist[move_num].key, jumped);
    new_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_TRUE(hist[move_num].flags & FLAG_JUMP);
    EXPECT_EQ(hist[move_num].key, jumped);
}

TEST(Keys, CapturedPieceAndRightsAreInTheKey) {
    // 1. e4 d5 2. exd5 reaches a placement that a set-up position gives without the capture.
    const std::uint64_t captured = key_after({"e2e4", "d7d5", "e4d5"});
    new_fen("rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2");
    EXPECT_NE(hist[move_num].key, captured);
    hist[move_num].captured = PAWN;
    EXPECT_EQ(hash_position(game), captured);
    new_fen("rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2");
    const std::uint64_t all_rights = hist[move_num].key;
    new_fen("rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b Qkq - 0 2");
    EXPECT_NE(hist[move_num].key, all_rights);
}

TEST(Keys, SetUpKeyMatchesTheSamePositionReachedInPlay) {
    const std::uint64_t played = key_after({"g1f3"});
    new_fen("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
    EXPECT_EQ(hist[move_num].key, played);
    // The check bit counts too, set up or played.
    const std::uint64_t check = key_after({"e2e4", "f7f6", "d1h5"});
    new_fen("rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2");
    EXPECT_TRUE(hist[move_num].flags & FLAG_CHECK);
    EXPECT_EQ(hist[move_num].key, check);
}

TEST(Keys, UndoLeavesTheEntryBelowAlone) {
    new_start();
    ASSERT_EQ(do_move(game, "e2e4"), 1);
    const std::uint64_t key = hist[move_num].key;
    ASSERT_EQ(do_move(game, "d7d5"), 1);
    ASSERT_EQ(do_move(game, "e4d5"), 1);
    undo_move(game);
    undo_move(game);
    EXPECT_EQ(hist[move_num].key, key);
    EXPECT_EQ(hash_position(game), key);
}

TEST(Keys, RepetitionCount) {
    new_start();
    EXPECT_EQ(repetition_count(game), 0);
    const char *shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    int counts[12];
    for (int i = 0; i < 12; i++) {
        ASSERT_EQ(do_move(game, shuffle[i % 4]), 1);
        counts[i] = repetition_count(game);
    }
    // Entry 0 is never compared: the start position first counts at ply 4.
    const int want[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    for (int i = 0; i < 12; i++) EXPECT_EQ(counts[i], want[i]) << "ply " << i + 1;
    // A capture is never a repetition; a change of rights ends the search back.
    new_fen("r3k3/8/8/8/8/8/8/4K2R w K - 0 1");
    for (const char *m : {"e1f1", "e8d8", "f1e1", "d8e8", "e1f1", "e8d8", "f1e1", "d8e8"})
        ASSERT_EQ(do_move(game, m), 1);
    EXPECT_EQ(repetition_count(game), 2);  // the set-up position itself has different rights
    new_fen("4k3/8/8/8/8/8/3p4/4K3 w - - 0 1");
    ASSERT_EQ(do_move(game, "e1d2"), 1);
    EXPECT_EQ(repetition_count(game), 0);
}

}  // namespace
