// The tables' memory as the engine holds it: only the chosen search's table
// holds any, at the size the Hash option last asked for, and none of its
// pages is written before a search writes them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "search/strong/table.h"
#include "search/strong/worker.h"
#include "search/tt.h"
#include "session/engine.h"
#include "session/newgame.h"
#include "tests/support/search_setup.h"

namespace {

constexpr search_client silent = {nullptr, nullptr, nullptr, nullptr, false};

// How many pages of the memory the system holds for the process.
std::uint64_t resident_pages(const void *memory, std::size_t bytes) {
    if (!memory || !bytes) return 0;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(const_cast<void *>(memory), bytes, in.data()) != 0) return ~std::uint64_t{0};
    std::uint64_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

// The resident pages of the chosen search's table.
std::uint64_t resident_table_pages() {
    if (eng.search_kind == SEARCH_STRONG) {
        const shared_table &t = game_strong_table();
        return resident_pages(t.entries, static_cast<std::size_t>(t.size) * sizeof(shared_entry));
    }
    return resident_pages(game_table.entries, static_cast<std::size_t>(game_table.size) * sizeof(tt_entry));
}

class TableMemory : public ::testing::Test {
protected:
    void SetUp() override { fresh_engine(); }
    void TearDown() override {
        choose_search(SEARCH_CLASSIC);
        fresh_engine();
    }
};

// A step of a session and the entries that each search's table then holds.
struct table_step {
    const char *name;
    void (*run)();
    std::uint64_t classic, strong;
};

const table_step steps[] = {
    {"ClassicChosen", [] { choose_search(SEARCH_CLASSIC); }, 1u << 16, 0},
    {"NewGameOfTheClassicSearch", [] { new_game(false); }, 1u << 16, 0},
    {"StrongChosen", [] { choose_search(SEARCH_STRONG); }, 0, 1u << 16},
    {"NewGameOfTheStrongSearch", [] { new_game(false); }, 0, 1u << 16},
    {"HashOfTheStrongSearch", [] { resize_table_mb(4); }, 0, 1u << 17},
    {"StrongSearch", [] { think(3, silent); }, 0, 1u << 17},
    {"NewGameKeepsTheSize", [] { new_game(false); }, 0, 1u << 17},
    {"ClassicChosenAtThatSize", [] { choose_search(SEARCH_CLASSIC); }, 1u << 17, 0},
    {"HashOfTheClassicSearch", [] { resize_table_mb(1); }, 1u << 15, 0},
    {"ClassicSearch", [] { think(3, silent); }, 1u << 15, 0},
    {"StrongChosenAtThatSize", [] { choose_search(SEARCH_STRONG); }, 0, 1u << 15},
};

// Only the chosen search's table holds memory, through new games, changes of
// the size and of the search, and searches; a new size takes effect at once.
TEST_F(TableMemory, OnlyTheChosenSearchHoldsATable) {
    for (const table_step &s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        EXPECT_EQ(table_entries(SEARCH_CLASSIC), s.classic);
        EXPECT_EQ(table_entries(SEARCH_STRONG), s.strong);
        EXPECT_EQ(tt_count, s.classic + s.strong) << "the size a new game asks for";
    }
}

class UntouchedTable : public TableMemory, public ::testing::WithParamInterface<int> {};

// A new size and a new game write none of the table's pages: the table comes
// from zeroed pages and is made fresh at the next search (the classic one's
// swept there, the strong one's fresh as it stands); a search then writes
// it, and a clear of the strong search's table hands its pages back.
TEST_P(UntouchedTable, UntilASearchWritesIt) {
    choose_search(GetParam());
    ASSERT_EQ(resize_table_mb(8), 8);
    EXPECT_EQ(resident_table_pages(), 0u);
    ASSERT_TRUE(new_game(false));
    EXPECT_EQ(resident_table_pages(), 0u);
    think(4, silent);
    ASSERT_GT(resident_table_pages(), 0u);
    if (GetParam() != SEARCH_STRONG) return;
    tt_entry e;
    ASSERT_TRUE(tt_probe(game_strong_table(), strong_table_key(game), e));
    // The Clear Hash option's steps.
    clear_table_later(game_table);
    table_resized();
    EXPECT_EQ(resident_table_pages(), 0u);
    EXPECT_FALSE(tt_probe(game_strong_table(), strong_table_key(game), e));
}

INSTANTIATE_TEST_SUITE_P(Searches, UntouchedTable, ::testing::Values(SEARCH_CLASSIC, SEARCH_STRONG),
                         [](const auto &test) { return std::string(search_name(test.param)); });

}  // namespace
