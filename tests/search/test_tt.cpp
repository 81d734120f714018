#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "position/game.h"
#include "position/makemove.h"
#include "tests/support/search_setup.h"

namespace {

// A fresh entry must also count as stale, so that the first result to reach its slot is accepted
// at whatever depth.
bool is_fresh(const tt_entry &e) {
    return e.key == 0 && e.depth == -1 && e.score == 0 && e.bound == 0 && tt_stale(game_table, e) && e.move.from == 0 &&
           e.move.to == 0 && e.move.make == do_not_move;
}

std::string init_hash_output() {
    testing::internal::CaptureStdout();
    init_hash(eng.chatter != 0);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(TranspositionTable, NewAnnouncesTheSameSizeEveryTime) {
    fresh_engine();
    eng.chatter = 1;
    tt_count = 4194304;
    EXPECT_EQ(init_hash_output(), "Initializing hash...4194304 entries allocated\n");
    EXPECT_EQ(init_hash_output(), "Initializing hash...4194304 entries allocated\n");
    EXPECT_EQ(game_table.mask, 4194303u);
    eng.chatter = 0;
    EXPECT_EQ(init_hash_output(), "");
}

// Every entry is fresh when the next search reads the table after NEW (which
// leaves the sweep to it), also when the table of the last game is kept, and
// a fresh entry carries the placeholder move.
TEST(TranspositionTable, NewLeavesEveryEntryFresh) {
    fresh_engine(1024);
    for (std::uint64_t k = 1; k <= 4096; k++) tt_store(game_table, k * 7919, 3, 55, TT_LOWER, {12, 28, normal_move});
    init_hash(false);
    EXPECT_EQ(game_table.mask, 1023u);
    ready_table(game_table);
    int fresh = 0;
    for (std::uint64_t i = 0; i <= game_table.mask; i++) fresh += is_fresh(game_table.entries[i]);
    EXPECT_EQ(fresh, 1024);
}

struct store_case {
    const char *name;
    bool same_key;
    bool stale;
    int stored_depth;
    int new_depth;
    bool replaced;
};

// Test reports show a case by its name instead of a dump of its bytes.
void PrintTo(const store_case &c, std::ostream *os) { *os << c.name; }

// While an entry is not stale, a result for the same key needs at least the stored depth: 3 over 3
// replaces, 2 over 3 does not. A stale entry or a different key gives way even to a shallower
// result.
const store_case store_cases[] = {
    {"DeeperResultOfTheSamePosition", true, false, 3, 4, true},
    {"ResultOfTheSameDepth", true, false, 3, 3, true},
    {"ShallowerResultOfTheSamePosition", true, false, 3, 2, false},
    {"ShallowerResultIntoAStaleEntry", true, true, 3, 2, true},
    {"AnotherPositionShallower", false, false, 5, 0, true},
};

class StoreRule : public ::testing::TestWithParam<store_case> {};

TEST_P(StoreRule, ReplacesAsTheRuleSays) {
    const store_case &c = GetParam();
    fresh_engine(1024);
    const std::uint64_t key = 0x1234567890ABCDEFull;
    // Adding 1024 leaves the low ten bits alone, so both keys select slot 495 under mask 1023.
    const std::uint64_t other = key + 1024;  // same slot
    tt_store(game_table, key, c.stored_depth, 10, TT_EXACT, {1, 2, normal_move});
    if (c.stale) mark_all_stale(game_table);
    // Score, bound and move all differ from the first store, so the checks can tell which result
    // survived.
    tt_store(game_table, c.same_key ? key : other, c.new_depth, 20, TT_UPPER, {3, 4, king_move});
    const tt_entry &e = game_table.entries[key & game_table.mask];
    if (c.replaced) {
        EXPECT_EQ(e.key, c.same_key ? key : other);
        EXPECT_EQ(e.depth, c.new_depth);
        EXPECT_EQ(e.score, 20);
        EXPECT_EQ(e.bound, TT_UPPER);
        EXPECT_EQ(e.move.from, 3);
        EXPECT_EQ(e.move.make, king_move);
    } else {
        EXPECT_EQ(e.depth, c.stored_depth);
        EXPECT_EQ(e.score, 10);
        EXPECT_EQ(e.bound, TT_EXACT);
    }
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, StoreRule, ::testing::ValuesIn(store_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// Tens of thousands of searches later an entry of an early one is still stale:
// the generation's count wraps without making old entries look fresh.
TEST(TranspositionTable, OldEntriesStayStaleWhenTheGenerationWraps) {
    fresh_engine(1024);
    tt_store(game_table, 777, 9, 1, TT_EXACT, {5, 6, normal_move});
    // 70000 is more than 65536, enough to wrap a 16-bit count.
    for (int search = 0; search < 70000; search++) {
        // Keys 1000 to 1006 use slots of their own and never overwrite slot 777.
        tt_store(game_table, 1000 + search % 7, 1, 2, TT_EXACT, {5, 6, normal_move});
        mark_all_stale(game_table);
        ASSERT_TRUE(tt_stale(game_table, game_table.entries[777 & game_table.mask])) << search;
    }
    // Depth 2 against the stored 9 would be refused if the old entry had come to look fresh.
    tt_store(game_table, 777, 2, 3, TT_UPPER, {7, 8, normal_move});
    EXPECT_EQ(game_table.entries[777 & game_table.mask].score, 3) << "a stale entry takes any result";
}

// A stale entry is still found; finding it protects it again against shallower results.
TEST(TranspositionTable, ProbeMakesTheEntryFresh) {
    fresh_engine(1024);
    const std::uint64_t key = 777;
    tt_store(game_table, key, 4, 99, TT_EXACT, {5, 6, normal_move});
    EXPECT_FALSE(tt_stale(game_table, game_table.entries[key & game_table.mask]));
    mark_all_stale(game_table);
    EXPECT_TRUE(tt_stale(game_table, game_table.entries[key & game_table.mask]));
    EXPECT_EQ(game_table.entries[key & game_table.mask].bound, TT_EXACT);
    // Key 1801 shares slot 777, so a null result shows that the probe compares the full key.
    EXPECT_EQ(tt_probe(game_table, key + 1024), nullptr);
    tt_entry *e = tt_probe(game_table, key);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(tt_stale(game_table, *e));
    EXPECT_EQ(e->bound, TT_EXACT);
    EXPECT_EQ(e->score, 99);
    // Depth 2 is below the stored 4; without the probe above, the stale entry would have been
    // overwritten.
    tt_store(game_table, key, 2, -5, TT_LOWER, {7, 8, normal_move});
    EXPECT_EQ(game_table.entries[key & game_table.mask].score, 99);
}

// An allocation that fails is retried at half the size, and that size is kept.
TEST(TranspositionTableDeathTest, AllocationHalvesUntilItFits) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address-space limit does not mix with the sanitizer";
#else
    fresh_engine(1024);
    // The statement runs in a child process, so the memory limit and the shrunken table do not
    // reach other tests. Status 0 means that both init_hash calls left mask and tt_count in
    // agreement.
    EXPECT_EXIT(
        {
            long pages = 0;
            if (FILE *f = std::fopen("/proc/self/statm", "r")) {
                // The first number in statm is the virtual size in pages. The limit becomes that
                // size plus 100 MiB, which leaves existing mappings covered and restricts just the
                // new table.
                if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            rlimit lim{};
            lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(pages) * 4096 + (100u << 20);
            setrlimit(RLIMIT_AS, &lim);
            tt_count = 4194304;
            init_hash(false);
            bool ok = game_table.entries && tt_count < 4194304 && tt_count >= 65536 && game_table.mask == tt_count - 1;
            init_hash(false);
            ok = ok && game_table.mask == tt_count - 1;
            std::exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
